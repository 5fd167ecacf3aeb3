#include <gtest/gtest.h>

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

// The address space mapped now and the room left above it are known, and the room is not used up.
TEST(SystemInfo, AddressSpaceFactsAreKnown) {
  EXPECT_GT(AddressSpaceBytes(), 0u);
  EXPECT_GT(AddressSpaceRoomBytes(), 64ULL << 20);
}
