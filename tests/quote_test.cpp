#include "platform/quote.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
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

// `text` in a heap block of exactly its size, so that AddressSanitizer sees a
// read past its end, which a std::string's spare capacity would hide.
class ExactText {
 public:
  explicit ExactText(std::string_view text)
      : bytes(std::make_unique<char[]>(text.size())), size(text.size()) {
    std::copy(text.begin(), text.end(), bytes.get());
  }
  std::string_view view() const { return {bytes.get(), size}; }

 private:
  std::unique_ptr<char[]> bytes;
  std::size_t size;
};

std::string quoteFast(std::string_view text) { return quote(ExactText(text).view()); }

std::string quotePortably(std::string_view text) {
  std::string out;
  platform::appendQuotedPortable(out, ExactText(text).view());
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
// fast path meets it at every offset within its 64-byte blocks.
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
      ASSERT_EQ(inside(quoteFast(run)), expectedRun) << "run ending at " << hexOf(c);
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
      // Between enough letters that the fast path takes it in a block, at
      // every offset within one, and near the end of the first chunk.
      const std::string before(64 + (a + b + 64) % (a % 2 == 0 ? 64 : 4096 - 64), 'x');
      const std::string after(100, 'y');
      ASSERT_EQ(inside(quoteFast(before + text + after)),
                before + std::string(inside(quoted)) + after);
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
    // Short ones take the portable path even in `quote`; from 96 bytes on,
    // the fast one.
    const int length = round % 100 == 0 ? 5000 + round % 3000
                       : round % 2 == 0 ? byte(random) % 48
                                        : 64 + byte(random);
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
    const std::string quoted = quoteFast(text);
    ASSERT_TRUE(isValidUtf8(quoted)) << quoted;
    ASSERT_TRUE(std::none_of(quoted.begin(), quoted.end(), [](unsigned char b) {
      return b < 0x20 || b == 0x7f;
    })) << quoted;  // no control byte, so always one line
    ASSERT_EQ(unquote(quoted), text) << quoted;
    ASSERT_EQ(quoted, referenceQuote(text));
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
  // U+007F is the byte that grows most, to six: the worst case for the room
  // the quoting keeps for a chunk.
  const std::string deletes(10000, '\x7f');
  const std::string texts[] = {clean,           escaped,         mixed,
                               clean + escaped, escaped + clean, mixed + clean + escaped,
                               deletes,         deletes + clean};
  for (const std::string& text : texts) {
    const std::string expected = referenceQuote(text);
    EXPECT_EQ(quoteFast(text), expected) << text.size();
    EXPECT_EQ(quotePortably(text), expected) << text.size();
    std::string appended = "x";
    platform::appendQuoted(appended, text);
    EXPECT_EQ(appended, "x" + expected);
  }
}

TEST(Quote, AppendOfAPartOfTheResult) {
  std::string out = "a\tb";
  platform::appendQuoted(out, out);
  EXPECT_EQ(out,
            "a\tb"
            R"("a\tb")");
  out = std::string(100, 'z');
  platform::appendQuoted(out, std::string_view(out).substr(90));
  EXPECT_EQ(out, std::string(100, 'z') + '"' + std::string(10, 'z') + '"');
}

// The estimate reserves room once for text that quotes alike throughout, and
// does not hold on to six times the text when only its start escapes much.
TEST(QuotedSizeEstimate, CoversUniformTextAndIsBounded) {
  std::string uniform;
  while (uniform.size() < 200000) uniform += "Жумров \"Клорет\"\t";
  const std::size_t actual = quote(uniform).size();
  EXPECT_GE(platform::quotedSizeEstimate(uniform), actual);
  EXPECT_LE(platform::quotedSizeEstimate(uniform), actual + actual / 10);
  const std::string lopsided = std::string(4096, '\x7f') + std::string(200000, 'a');
  EXPECT_LE(platform::quotedSizeEstimate(lopsided), 2 * lopsided.size() + 64);
  EXPECT_EQ(platform::quotedSizeEstimate("short"), 7u);
}

}  // namespace
