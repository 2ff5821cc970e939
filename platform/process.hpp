#pragma once

namespace platform {

// Sets the process up for the platform layer; call it first in main.
// A write to a closed pipe then fails with EPIPE instead of killing the
// process, and a failed allocation writes "exchange: out of memory" to
// standard error and ends the process with exit status 2.
void prepareProcess() noexcept;

}  // namespace platform
