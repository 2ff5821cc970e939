#include "platform/process.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
constexpr bool addressSanitizer = false;
#endif

TEST(PrepareProcessDeathTest, FailedAllocationReportsOutOfMemoryAndExitsWithTwo) {
  // ASan's allocator reports a failed allocation and aborts; it never calls the new-handler.
  if (addressSanitizer) GTEST_SKIP() << "the new-handler is not reached under AddressSanitizer";
  EXPECT_EXIT(
      {
        platform::prepareProcess();
        std::string line;
        // Less than the allocator's own limit, so that operator new is asked.
        line.reserve(line.max_size() / 2);
      },
      ::testing::ExitedWithCode(2), ::testing::Eq("exchange: out of memory\n"));
}

}  // namespace
