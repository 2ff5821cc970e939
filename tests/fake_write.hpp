#pragma once

// A stand-in for write(2) that records every call and answers each from a
// script, shared by the tests of the output and of the line printer.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/output.hpp"

namespace support {

// The outcome of one call: fail with `error` when it is not 0, else take at
// most `accept` bytes.
struct WriteStep {
  std::size_t accept;
  int error = 0;
};

struct WriteCallRecord {
  int fd;
  std::string bytes;  // what the call was given, taken or not

  friend bool operator==(const WriteCallRecord&, const WriteCallRecord&) = default;
};

struct FakeWriteState {
  std::deque<WriteStep> script;  // once it runs out, each call takes everything
  std::vector<WriteCallRecord> calls;
};

inline FakeWriteState fakeWriteState;

inline ssize_t fakeWrite(int fd, const void* data, std::size_t size) {
  fakeWriteState.calls.push_back({fd, std::string(static_cast<const char*>(data), size)});
  if (fakeWriteState.script.empty()) return static_cast<ssize_t>(size);
  const WriteStep step = fakeWriteState.script.front();
  fakeWriteState.script.pop_front();
  if (step.error != 0) {
    errno = step.error;
    return -1;
  }
  return static_cast<ssize_t>(std::min(step.accept, size));
}

inline constexpr int fakeFd = 7;
inline constexpr platform::Output fakeOutput{fakeFd, fakeWrite};

}  // namespace support
