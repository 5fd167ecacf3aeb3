#include <gtest/gtest.h>
#include <sys/resource.h>

#include <thread>
#include <vector>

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

// Touching 64 MB raises the resident size and the peak; a reset peak starts again from the
// present size (whether or not the allocator has given the block back).
TEST(SystemInfo, ResidentMemoryAndItsPeakFollowTouchedPages) {
  const unsigned long long before = ResidentMemoryBytes();
  ASSERT_GT(before, 0u);
  constexpr size_t kBytes = 64u << 20;
  {
    std::vector<char> block(kBytes, 1);
    EXPECT_GE(ResidentMemoryBytes(), before + kBytes / 2);
    EXPECT_GE(PeakResidentMemoryBytes(), ResidentMemoryBytes());
  }
  EXPECT_GE(PeakResidentMemoryBytes(), before + kBytes / 2);
  // Windows cannot start the peak again.
  if (ResetPeakResidentMemory()) {
    EXPECT_LE(PeakResidentMemoryBytes(), ResidentMemoryBytes() + (8u << 20));
  }
}

// The room below the address-space limit is what the limit leaves above what the process has
// mapped: none when it has mapped more. The soft limit is lowered for the check and raised again.
TEST(SystemInfo, AddressSpaceRoomIsWhatTheLimitLeaves) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's heap cannot grow under so small a limit";
#endif
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  if (saved.rlim_cur == RLIM_INFINITY) {
    EXPECT_EQ(AddressSpaceRoomBytes(), ~0ULL);
  }
  const unsigned long long mapped = AddressSpaceBytes();
  ASSERT_GT(mapped, 0u);
  rlimit lowered = saved;
  lowered.rlim_cur = mapped + (32u << 20);
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < lowered.rlim_cur) GTEST_SKIP() << "hard limit too low";
  ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
  const unsigned long long room = AddressSpaceRoomBytes();
  lowered.rlim_cur = 1;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
  const unsigned long long none = AddressSpaceRoomBytes();
  ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
  EXPECT_EQ(none, 0u);
  EXPECT_LE(room, 32u << 20);
  EXPECT_GT(room, 16u << 20);
}
