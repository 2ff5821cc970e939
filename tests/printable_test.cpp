/*
 * Holds two lookups, isPrintable and isPrintableByRanges, to the same answers. The first 256 code
 * points are compared with a rule written out by hand, a table pins down chosen edges, and a sweep
 * over U+0000 to U+10FFFF compares the two lookups with each other and counts the printable code
 * points. The expected answers follow Unicode 8.0, so characters assigned later must come out as
 * not printable.
 */
#include "platform/printable.hpp"

#include <cstddef>
#include <ios>
#include <optional>

#include <gtest/gtest.h>

#include "generated/printable_table.hpp"

namespace {

using platform::isPrintable;
using platform::isPrintableByRanges;

TEST(PrintableTest, FirstBlockMatchesLatin1Rule) {
  for (char32_t c = 0; c <= 0xff; ++c) {
    // The gap between the halves, 0x7f to 0xa0, holds DEL, the C1 controls and the no-break space;
    // 0xad is the soft hyphen. So 0xa0 fails both halves, while 0xa1 passes the second.
    const bool expected = (c >= 0x20 && c <= 0x7e) || (c >= 0xa1 && c != 0xad);
    EXPECT_EQ(isPrintable(c), expected) << std::hex << "U+" << static_cast<unsigned>(c);
    EXPECT_EQ(isPrintableByRanges(c), expected) << std::hex << "U+" << static_cast<unsigned>(c);
  }
}

struct Case {
  char32_t c;
  bool printable;
  const char* what;
};

// Several rows sit in pairs on either side of an edge, such as 0x9fd5 and 0x9fd6. The last two lie
// above U+10FFFF, where the sweep below does not go, and must give false.
constexpr Case cases[] = {
    {0x0300, true, "combining grave accent, Mn"},
    {0x0370, true, "Greek capital heta"},
    {0x0378, false, "unassigned"},
    {0x0903, true, "Devanagari visarga, Mc"},
    {0x061c, false, "Arabic letter mark, Cf"},
    {0x180e, false, "Mongolian vowel separator, Cf since 6.3"},
    {0x200b, false, "zero width space, Cf"},
    {0x200d, false, "zero width joiner, Cf"},
    {0x2028, false, "line separator, Zl"},
    {0x2029, false, "paragraph separator, Zp"},
    {0x20be, true, "lari sign, new in 8.0"},
    {0x20bf, false, "bitcoin sign, assigned after 8.0"},
    {0x20dd, true, "combining enclosing circle, Me"},
    {0x2160, true, "Roman numeral one, Nl"},
    {0x3000, false, "ideographic space, Zs"},
    {0x4e00, true, "first CJK unified ideograph"},
    {0x9fd5, true, "last CJK unified ideograph in 8.0"},
    {0x9fd6, false, "assigned after 8.0"},
    {0xab70, true, "Cherokee small letter a, new in 8.0"},
    {0xd800, false, "first surrogate"},
    {0xdfff, false, "last surrogate"},
    {0xe000, false, "private use"},
    {0xfdd0, false, "noncharacter"},
    {0xfeff, false, "zero width no-break space, Cf"},
    {0xfffd, true, "replacement character"},
    {0xfffe, false, "noncharacter"},
    {0x10000, true, "Linear B syllable, first of plane 1"},
    {0x1f600, true, "grinning face"},
    {0x1f919, false, "assigned after 8.0"},
    {0x1f9c0, true, "cheese wedge, new in 8.0"},
    {0x2cea1, true, "last of CJK extension E, new in 8.0"},
    {0x2cea2, false, "unassigned"},
    {0xe0001, false, "language tag, Cf"},
    {0xe0100, true, "variation selector 17, Mn"},
    {0xe01ef, true, "variation selector 256, last printable"},
    {0xe01f0, false, "unassigned"},
    {0xf0000, false, "plane 15 private use"},
    {0x10ffff, false, "noncharacter, last code point"},
    {0x110000, false, "beyond Unicode"},
    {0xffffffff, false, "beyond Unicode"},
};

TEST(PrintableTest, BoundaryCodePoints) {
  for (const auto& [c, printable, what] : cases) {
    EXPECT_EQ(isPrintable(c), printable)
        << std::hex << "U+" << static_cast<unsigned>(c) << ' ' << what;
    EXPECT_EQ(isPrintableByRanges(c), printable)
        << std::hex << "U+" << static_cast<unsigned>(c) << ' ' << what;
  }
}

TEST(PrintableTest, FastLookupAgreesWithRangesEverywhere) {
  std::size_t count = 0;
  // Only the first disagreement is kept, so a broken table gives one failure instead of up to
  // 1114112.
  std::optional<char32_t> firstMismatch;
  for (char32_t c = 0; c <= 0x10ffff; ++c) {
    const bool printable = isPrintable(c);
    count += printable;
    if (printable != isPrintableByRanges(c) && !firstMismatch) firstMismatch = c;
  }
  // The message is built only when the expectation fails, which is when the optional holds a value
  // to dereference.
  EXPECT_FALSE(firstMismatch) << std::hex << "U+" << static_cast<unsigned>(*firstMismatch);
  EXPECT_EQ(count, platform::generated::printableCount);
  // L 109591, M 1963, N 1433, P 717, S 6799 and the space.
  EXPECT_EQ(count, 120504u);
}

}  // namespace
