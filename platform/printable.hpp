#pragma once

namespace platform {

// Whether Unicode 8.0 places `c` in general category L, M, N, P or S, or `c`
// is the space U+0020. False for every value above U+10FFFF.
bool isPrintable(char32_t c) noexcept;

// The plain lookup by binary search over the ranges, which isPrintable must agree with.
bool isPrintableByRanges(char32_t c) noexcept;

}  // namespace platform
