#include "platform/process.hpp"

#include <csignal>
#include <cstdlib>
#include <new>
#include <string_view>

#include "platform/output.hpp"

namespace platform {
namespace {

// Allocates nothing, and exits without unwinding or running destructors.
[[noreturn]] void reportOutOfMemory() noexcept {
  constexpr std::string_view message = "exchange: out of memory\n";
  writeAll(standardError, message);
  std::_Exit(2);
}

}  // namespace

void prepareProcess() noexcept {
  std::signal(SIGPIPE, SIG_IGN);
  std::set_new_handler(reportOutOfMemory);
}

}  // namespace platform
