#pragma once

#include <cstddef>
#include <string_view>

#include <sys/types.h>
#include <unistd.h>

namespace platform {

// What became of one attempt to write a byte string.
struct Written {
  std::size_t bytes;  // how many of its bytes were written
  bool failed;        // whether a write failed before all of them were
};

// A call with the signature of write(2).
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);

// Where bytes go: a file descriptor and the call that writes to it.
struct Output {
  int fd;
  WriteCall write;
};

inline constexpr Output standardOutput{1, ::write};
inline constexpr Output standardError{2, ::write};

// Writes all of `bytes` to `output` without buffering: one call when the
// descriptor takes them at once, more after short writes. An EINTR failure is
// retried; any other failure, or a call that takes nothing, gives up on the
// rest. That includes EAGAIN from a descriptor set non-blocking whose reader
// is behind: waiting for it would need more than write(2).
Written writeAll(Output output, std::string_view bytes);

}  // namespace platform
