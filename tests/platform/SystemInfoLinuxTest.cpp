// SystemInfo on Linux: the room below the process's own address-space limit (RLIMIT_AS).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "platform/SystemInfo.h"

using namespace qoxa::platform;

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
