#include "platform/output.hpp"

#include <cerrno>

namespace platform {

Written writeAll(Output output, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t result = output.write(output.fd, bytes.data() + written, bytes.size() - written);
    if (result < 0 && errno == EINTR) continue;
    // Zero for a non-empty request would repeat for ever.
    if (result <= 0) return {written, true};
    written += static_cast<std::size_t>(result);
  }
  return {written, false};
}

}  // namespace platform
