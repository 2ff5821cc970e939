#include "platform/quote.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/printable.hpp"
#include "tests/reference_quote.hpp"
#include "tests/unquote.hpp"

namespace {

using platform::quote;
using support::isValidUtf8;
using support::referenceQuote;
using support::unquote;
using support::utf8;

std::string quotePortably(std::string_view text) {
  std::string out;
  platform::appendQuotedPortable(out, text);
  return out;
}

struct Case {
  std::string_view input;
  std::string_view expected;
};

// Inputs spelt as bytes so that the invalid sequences are visible.
constexpr Case cases[] = {
    {"", R"("")"},
    {"\"", R"("\"")"},
    {"\\", R"("\\")"},
    {"a+b", R"("a+b")"},
    {"'`", R"("'`")"},  // apostrophe and backquote get no backslash
    {"Жумров", R"("Жумров")"},
    {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
    {std::string_view("\0", 1), R"("\x00")"},
    {"\x1b", R"("\x1b")"},
    {"\x7f", R"("\u007f")"},                       // DEL is not below U+0020, so it takes \u
    {"\xc2\xa0", R"("\u00a0")"},                   // no-break space
    {"\xc2\xa1\xc3\xbf", "\"\xc2\xa1\xc3\xbf\""},  // U+00A1 and U+00FF print as themselves
    {"\xc2\xad", R"("\u00ad")"},                   // soft hyphen is a format character
    {"\xe2\x80\xa8", R"("\u2028")"},               // line separator
    {"\xef\xbb\xbf", R"("\ufeff")"},
    {"\xee\x80\x80", R"("\ue000")"},               // private use
    {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},          // a real U+FFFD is printable
    {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},  // U+1F600
    {"\xe2\x82\xbf", R"("\u20bf")"},               // assigned after Unicode 8.0
    {"\xf0\x9f\xa4\x99", R"("\U0001f919")"},       // assigned after Unicode 8.0
    {"\xf3\xa0\x80\x81", R"("\U000e0001")"},       // language tag, a format character
    {"\xf4\x8f\xbf\xbf", R"("\U0010ffff")"},
    {"\xff", R"("\xff")"},
    {"\xd0z", R"("\xd0z")"},                        // lead byte, then a plain letter
    {"\x80\xbf", R"("\x80\xbf")"},                  // stray continuation bytes
    {"\xe2\x82", R"("\xe2\x82")"},                  // cut short at the end
    {"\xe2\x82z", R"("\xe2\x82z")"},                // cut short before a letter
    {"\xc0\xaf", R"("\xc0\xaf")"},                  // over-long '/'
    {"\xe0\x80\xaf", R"("\xe0\x80\xaf")"},          // over-long, three bytes
    {"\xf0\x80\x80\xaf", R"("\xf0\x80\x80\xaf")"},  // over-long, four bytes
    {"\xed\xa0\x80", R"("\xed\xa0\x80")"},          // encoded surrogate U+D800
    {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // U+110000
    {"\xf5\x80\x80\x80", R"("\xf5\x80\x80\x80")"},
    {"\xd0\x96\xff\xd0\x96", "\"\xd0\x96\\xff\xd0\x96\""},  // reading resumes after a bad byte
};

TEST(Quote, Cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(quote(c.input), c.expected)
        << "input bytes: " << ::testing::PrintToString(std::string(c.input));
  }
}

TEST(Quote, AppendKeepsWhatIsThere) {
  std::string out = "x=";
  platform::appendQuoted(out, "a\tb");
  EXPECT_EQ(out, R"(x="a\tb")");
}

std::string hexOf(char32_t c) {
  std::string digits(8, '0');
  for (std::size_t i = 8; c != 0; c >>= 4) digits[--i] = "0123456789abcdef"[c & 0xf];
  return "U+" + digits;
}

std::string_view inside(std::string_view quoted) { return quoted.substr(1, quoted.size() - 2); }

// Every code point comes out as itself exactly when it is printable and not a
// quote or backslash, and otherwise as an escape that reads back to it. Each
// is quoted alone, and again in runs of 256 between ASCII letters, so that the
// fast path meets it at every offset within its 16-byte blocks.
TEST(Quote, EveryCodePoint) {
  std::string run, expectedRun;
  for (char32_t c = 0; c <= 0x10ffff; ++c) {
    if (c < 0xd800 || c > 0xdfff) {
      const std::string text = utf8(c);
      const std::string quoted = referenceQuote(text);
      const bool asItself = platform::isPrintableByRanges(c) && c != '"' && c != '\\';
      if (asItself) {
        ASSERT_EQ(quoted, '"' + text + '"') << hexOf(c);
      } else {
        ASSERT_EQ(quoted[1], '\\') << hexOf(c);
        ASSERT_EQ(unquote(quoted), text) << hexOf(c);
      }
      ASSERT_EQ(quote(text), quoted) << hexOf(c);
      const std::string_view letters = std::string_view("abcdefg").substr(0, c % 7);
      run.append(text).append(letters);
      expectedRun.append(inside(quoted)).append(letters);
    }
    if (c % 256 == 255) {
      ASSERT_EQ(inside(quote(run)), expectedRun) << "run ending at " << hexOf(c);
      std::string portable;
      platform::appendQuotedPortable(portable, run);
      ASSERT_EQ(inside(portable), expectedRun) << "run ending at " << hexOf(c);
      run.clear(), expectedRun.clear();
    }
  }
}

// Every sequence of one or two bytes, which covers every lead byte followed
// by every possible second byte.
TEST(Quote, EveryShortByteString) {
  for (int a = 0; a < 256; ++a) {
    for (int b = -1; b < 256; ++b) {
      std::string text(1, static_cast<char>(a));
      if (b >= 0) text += static_cast<char>(b);
      const std::string quoted = referenceQuote(text);
      ASSERT_TRUE(isValidUtf8(quoted)) << quoted;
      ASSERT_EQ(unquote(quoted), text) << quoted;
      ASSERT_EQ(quote(text), quoted);
      const std::string padded = "0123456789abcdef" + text + "0123456789abcdef";
      ASSERT_EQ(inside(quote(padded)),
                "0123456789abcdef" + std::string(inside(quoted)) + "0123456789abcdef");
    }
  }
}

// Random byte strings, weighted towards UTF-8 lead and continuation bytes so
// that long, nearly valid sequences are common; some are long enough to cross
// the boundaries at which the quoting works in chunks.
TEST(Quote, GeneratedByteStringsReadBackAndAgree) {
  std::mt19937 random(20261227);
  std::uniform_int_distribution<int> pick(0, 5), byte(0, 255), continuation(0x80, 0xbf);
  static constexpr unsigned char leads[] = {0xc2, 0xd0, 0xd1, 0xdf, 0xe0,
                                            0xe2, 0xed, 0xef, 0xf0, 0xf4};
  for (int round = 0; round < 20000; ++round) {
    const int length = round % 100 == 0 ? 5000 + round % 3000 : byte(random) % 48;
    std::string text;
    for (int n = length; n > 0; --n) {
      switch (pick(random)) {
        case 0: text += static_cast<char>(byte(random)); break;
        case 1: text += static_cast<char>(continuation(random)); break;
        case 2:
          text +=
              static_cast<char>(leads[static_cast<std::size_t>(byte(random)) % std::size(leads)]);
          break;
        default: text += static_cast<char>(0x20 + byte(random) % 0x60); break;
      }
    }
    const std::string quoted = quote(text);
    ASSERT_TRUE(isValidUtf8(quoted)) << quoted;
    ASSERT_TRUE(std::none_of(quoted.begin(), quoted.end(), [](unsigned char b) {
      return b < 0x20 || b == 0x7f;
    })) << quoted;  // no control byte, so always one line
    ASSERT_EQ(unquote(quoted), text) << quoted;
    ASSERT_EQ(quote(text), referenceQuote(text));
    ASSERT_EQ(quotePortably(text), quoted);
  }
}

// Long texts are reserved for from how their start quotes: the result must
// not depend on whether that guess was right, too small or too large.
TEST(Quote, LongTextsWhoseStartQuotesUnlikeTheRest) {
  const std::string clean(100000, 'a'), escaped(100000, '\x01'), mixed = [] {
    std::string text;
    while (text.size() < 100000) text += "Жумров \"\xff\xf0\x9f\x98\x80\t";
    return text;
  }();
  const std::string texts[] = {clean,           escaped,         mixed,
                               clean + escaped, escaped + clean, mixed + clean + escaped};
  for (const std::string& text : texts) {
    const std::string expected = referenceQuote(text);
    EXPECT_EQ(quote(text), expected) << text.size();
    EXPECT_EQ(quotePortably(text), expected) << text.size();
    std::string appended = "x";
    platform::appendQuoted(appended, text);
    EXPECT_EQ(appended, "x" + expected);
  }
}

}  // namespace
