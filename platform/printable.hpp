#pragma once

#include "generated/printable_table.hpp"

namespace platform {

// Whether Unicode 8.0 places `c` in general category L, M, N, P or S, or `c`
// is the space U+0020. False for every value above U+10FFFF.
constexpr bool isPrintable(char32_t c) noexcept {
  if (c >= 0x110000) return false;
  const auto word = generated::blockBits[generated::blockIndex[c >> 8]][(c >> 6) & 3];
  return (word >> (c & 63)) & 1;
}

// The plain lookup by binary search over the ranges, which isPrintable must agree with.
bool isPrintableByRanges(char32_t c) noexcept;

}  // namespace platform
