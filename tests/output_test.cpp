#include "platform/output.hpp"

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fake_write.hpp"

namespace {

using support::WriteCallRecord;
using support::WriteStep;

class WriteAll : public ::testing::Test {
 protected:
  void SetUp() override { support::fakeWriteState = {}; }

  // The bytes each recorded call was given.
  static std::vector<std::string> callBytes() {
    std::vector<std::string> bytes;
    for (const WriteCallRecord& call : support::fakeWriteState.calls) {
      EXPECT_EQ(call.fd, support::fakeFd);
      bytes.push_back(call.bytes);
    }
    return bytes;
  }
};

TEST_F(WriteAll, WritesAWholeStringInOneCall) {
  const std::string line = "Жумр [5 -3]\n";
  const platform::Written written = platform::writeAll(support::fakeOutput, line);
  EXPECT_EQ(callBytes(), (std::vector<std::string>{line}));
  EXPECT_EQ(written.bytes, 16u);
  EXPECT_FALSE(written.failed);
}

TEST_F(WriteAll, ContinuesShortWritesWithTheRest) {
  support::fakeWriteState.script = {{3}, {1}, {4}};
  const platform::Written written = platform::writeAll(support::fakeOutput, "0123456789\n");
  EXPECT_EQ(callBytes(),
            (std::vector<std::string>{"0123456789\n", "3456789\n", "456789\n", "89\n"}));
  EXPECT_EQ(written.bytes, 11u);
  EXPECT_FALSE(written.failed);
}

TEST_F(WriteAll, RetriesWritesInterruptedBeforeTheFirstByte) {
  support::fakeWriteState.script = {{0, EINTR}, {0, EINTR}, {2}, {0, EINTR}};
  const platform::Written written = platform::writeAll(support::fakeOutput, "abcdef");
  EXPECT_EQ(callBytes(), (std::vector<std::string>{"abcdef", "abcdef", "abcdef", "cdef", "cdef"}));
  EXPECT_EQ(written.bytes, 6u);
  EXPECT_FALSE(written.failed);
}

// Each failure ends the string: no further call is made for its rest.
TEST_F(WriteAll, StopsAtAFailureAndReportsTheBytesWrittenBefore) {
  struct Case {
    const char* name;
    std::deque<WriteStep> script;
    std::vector<std::string> calls;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"EPIPE at once", {{0, EPIPE}}, {"abcdef"}, 0},
      {"EBADF at once", {{0, EBADF}}, {"abcdef"}, 0},
      {"ENOSPC after a short write", {{4}, {0, ENOSPC}}, {"abcdef", "ef"}, 4},
      {"EPIPE after an interruption", {{0, EINTR}, {0, EPIPE}}, {"abcdef", "abcdef"}, 0},
      {"nothing taken", {{0}}, {"abcdef"}, 0},
      {"nothing taken after a short write", {{1}, {0}}, {"abcdef", "bcdef"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::fakeWriteState = {c.script, {}};
    const platform::Written written = platform::writeAll(support::fakeOutput, "abcdef");
    EXPECT_EQ(callBytes(), c.calls);
    EXPECT_EQ(written.bytes, c.bytes);
    EXPECT_TRUE(written.failed);
  }
}

TEST_F(WriteAll, EmptyStringMakesNoCall) {
  const platform::Written written = platform::writeAll(support::fakeOutput, "");
  EXPECT_TRUE(support::fakeWriteState.calls.empty());
  EXPECT_EQ(written.bytes, 0u);
  EXPECT_FALSE(written.failed);
}

TEST(WriteAllToADescriptor, ReportsAFailureOfTheRealWrite) {
  const platform::Written written = platform::writeAll({-1, ::write}, "line\n");
  EXPECT_EQ(written.bytes, 0u);
  EXPECT_TRUE(written.failed);
}

}  // namespace
