#include "platform/print.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/exchange.hpp"
#include "tests/fake_write.hpp"

namespace {

bool countingAllocations = false;
int allocations = 0;

}  // namespace

// Counts the allocations of one call for AllocatesOnceForTheLine.
void* operator new(std::size_t size) {
  if (countingAllocations) ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

template <class Call>
int allocationsOf(Call call) {
  allocations = 0;
  countingAllocations = true;
  call();
  countingAllocations = false;
  return allocations;
}

// A String() whose result looks quoted already and ends in a blank.
struct Verbatim {
  std::string String() const { return "\"as\\is\" "; }
};

constexpr auto smallest = std::numeric_limits<std::intptr_t>::min();
constexpr auto largest = std::numeric_limits<std::intptr_t>::max();
constexpr std::string_view extremes = sizeof(std::intptr_t) == 8
                                          ? "[-9223372036854775808 9223372036854775807]\n"
                                          : "[-2147483648 2147483647]\n";

TEST(FormatLine, JoinsOperandsByOneBlankAndEndsWithANewline) {
  struct Case {
    const char* operands;
    std::function<std::string()> format;
    std::string_view expected;
  };
  const Case cases[] = {
      {"no operand", [] { return platform::formatLine(); }, "\n"},
      {"label ending in a blank, then a pair",
       [] {
         return platform::formatLine("До обмена: ", ПараСтрок{"Жумров", "Жумр"});
       },
       "До обмена:  \"Жумров\"+\"Жумр\"\n"},
      {"point, then a newline operand",
       [] {
         return platform::formatLine(Точка{5, -3}, "\n");
       },
       "[5 -3] \n\n"},
      {"newline operand, then a label", [] { return platform::formatLine("\n", "label"); },
       "\n label\n"},
      {"two empty strings", [] { return platform::formatLine("", ""); }, " \n"},
      {"string bytes unchanged, no quotes",
       [] { return platform::formatLine(std::string("a\"b\\c\t\xff"), std::string_view("\r")); },
       "a\"b\\c\t\xff \r\n"},
      {"String() result not quoted again",
       [] {
         return platform::formatLine(ПараСтрок{"\"", "\n"}, Verbatim{}, "x");
       },
       R"("\""+"\n" "as\is"  x)"
       "\n"},
      {"point with zero",
       [] {
         return platform::formatLine(Точка{0, -1});
       },
       "[0 -1]\n"},
      {"point with extreme values",
       [] {
         return platform::formatLine(Точка{smallest, largest});
       },
       extremes},
      {"byte-sized integers in decimal",
       [] {
         return platform::formatLine(std::array<signed char, 3>{-128, 0, 127},
                                     std::vector<unsigned char>{255, 10});
       },
       "[-128 0 127] [255 10]\n"},
      {"widest unsigned, and an empty range",
       [] {
         return platform::formatLine(
             std::vector<std::uint64_t>{std::numeric_limits<std::uint64_t>::max()},
             std::vector<int>{});
       },
       "[18446744073709551615] []\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.format(), c.expected) << c.operands;
}

TEST(FormatLine, AllocatesOnceForTheLine) {
  // Far longer than a string's inline buffer, with an operand of each kind and
  // the widest decimals, so that a line sized one byte short has to grow.
  const std::vector<std::uint64_t> widest{std::numeric_limits<std::uint64_t>::max(), 0};
  std::string line;
  const int count = allocationsOf([&] {
    line = platform::formatLine("label", Verbatim{}, Точка{smallest, largest}, widest,
                                std::string_view(""));
  });
  EXPECT_EQ(line, "label \"as\\is\"  " + std::string(extremes.substr(0, extremes.size() - 1)) +
                      " [18446744073709551615 0] \n");
  EXPECT_EQ(count, 1);
}

class PrintLine : public ::testing::Test {
 protected:
  void SetUp() override { support::fakeWriteState = {}; }
};

TEST_F(PrintLine, WritesTheWholeLineInOneCall) {
  const platform::Written written =
      platform::printLine(support::fakeOutput, "После:", ПараСтрок{"a", "b"}, Точка{-3, 5});
  const std::string line = "После: \"a\"+\"b\" [-3 5]\n";
  EXPECT_EQ(support::fakeWriteState.calls,
            (std::vector<support::WriteCallRecord>{{support::fakeFd, line}}));
  EXPECT_EQ(written.bytes, line.size());
  EXPECT_FALSE(written.failed);
}

TEST_F(PrintLine, ReportsAFailedWrite) {
  support::fakeWriteState.script = {{2}, {0, EPIPE}};
  const platform::Written written = platform::printLine(support::fakeOutput, "line");
  EXPECT_EQ(support::fakeWriteState.calls.size(), 2u);
  EXPECT_EQ(written.bytes, 2u);
  EXPECT_TRUE(written.failed);
}

}  // namespace
