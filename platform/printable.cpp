#include "platform/printable.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "generated/printable_table.hpp"

namespace platform {
namespace {

namespace table = generated;

constexpr char32_t codeLimit = 0x110000;

// The word of blockBits that holds the bit of `c`; `c` below codeLimit.
constexpr std::uint64_t wordOf(char32_t c) {
  return table::blockBits[table::blockIndex[c >> 8]][(c >> 6) & 3];
}

constexpr bool rangesAreMaximal() {
  for (std::size_t i = 0; i < std::size(table::printableRanges); ++i) {
    const auto& range = table::printableRanges[i];
    if (range[0] > range[1] || range[1] >= codeLimit) return false;
    // A gap of at least one code point after the previous range.
    if (i > 0 && range[0] <= table::printableRanges[i - 1][1] + 1) return false;
  }
  return true;
}

constexpr std::size_t countInRanges() {
  std::size_t count = 0;
  for (const auto& range : table::printableRanges) count += range[1] - range[0] + 1;
  return count;
}

constexpr bool indexesInBounds() {
  return std::ranges::all_of(table::blockIndex,
                             [](std::size_t i) { return i < std::size(table::blockBits); });
}

constexpr std::size_t countInBlocks() {
  std::array<std::size_t, std::size(table::blockBits)> perBitmap{};
  for (std::size_t i = 0; i < perBitmap.size(); ++i) {
    for (const auto word : table::blockBits[i]) perBitmap[i] += std::popcount(word);
  }
  std::size_t count = 0;
  for (const auto i : table::blockIndex) count += perBitmap[i];
  return count;
}

// Bits lo..hi of a word, lo <= hi < 64.
constexpr std::uint64_t bitSpan(char32_t lo, char32_t hi) {
  return (~std::uint64_t{0} >> (63 - hi)) & (~std::uint64_t{0} << lo);
}

// Rebuilds every 64-bit word from the ranges and compares it with wordOf;
// word by word keeps clang within its constexpr step limit.
constexpr bool tablesAgree() {
  const auto& ranges = table::printableRanges;
  std::size_t first = 0;  // first range not wholly below the word
  for (char32_t base = 0; base < codeLimit; base += 64) {
    const char32_t top = base + 63;
    while (first < std::size(ranges) && ranges[first][1] < base) ++first;
    std::uint64_t expected = 0;
    for (std::size_t i = first; i < std::size(ranges) && ranges[i][0] <= top; ++i) {
      expected |= bitSpan(std::max(ranges[i][0], base) - base, std::min(ranges[i][1], top) - base);
    }
    if (wordOf(base) != expected) return false;
  }
  return true;
}

static_assert(rangesAreMaximal());
static_assert(countInRanges() == table::printableCount);
static_assert(std::size(table::blockIndex) == codeLimit >> 8);
static_assert(indexesInBounds());
static_assert(countInBlocks() == table::printableCount);
static_assert(tablesAgree());

}  // namespace

bool isPrintableByRanges(char32_t c) noexcept {
  const auto& ranges = table::printableRanges;
  // The first range that starts above c; the one before it is the only candidate.
  const auto* after = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                       [](char32_t v, const auto& range) { return v < range[0]; });
  return after != std::begin(ranges) && c <= (*(after - 1))[1];
}

}  // namespace platform
