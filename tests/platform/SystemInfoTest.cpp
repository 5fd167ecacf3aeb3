#include <gtest/gtest.h>

#include <thread>

#include "platform/SystemInfo.h"

using namespace qoxa::platform;

TEST(SystemInfo, MemoryFactsAreThoseOfThisMachine) {
  const size_t page = PageBytes();
  EXPECT_GE(page, 4096u);
  EXPECT_EQ(page & (page - 1), 0u) << page;  // a power of two
  const unsigned long long physical = PhysicalMemoryBytes();
  EXPECT_GE(physical, 64ULL << 20);
  EXPECT_EQ(physical % page, 0u);
  const unsigned long long available = AvailableMemoryBytes();
  EXPECT_GT(available, 0u);
  EXPECT_LE(available, physical);
}

// The main thread's stack and a started thread's: both known, and both far more than the few
// kilobytes the test's frames take.
TEST(SystemInfo, ThreadStackSizesAreKnown) {
  EXPECT_GE(CurrentThreadStackBytes(), 64u << 10);
  size_t started = 0;
  std::thread([&] { started = CurrentThreadStackBytes(); }).join();
  EXPECT_GE(started, 64u << 10);
}
