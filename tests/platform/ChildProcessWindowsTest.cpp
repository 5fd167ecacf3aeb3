// The child process on Windows, with a small worker (child/WorkerChildWindows.cpp): the channel,
// the child's end, and the limits of its job and token. A limit the system running the tests does
// not enforce fails on Windows; under Wine, which does not enforce every one of them, the test is
// skipped with the limit named.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>

#include "platform/ChildProcess.h"

namespace {

using namespace qoxa::platform;
using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::unique_ptr<ChildProcess> StartChild() {
  auto child = ChildProcess::Start(RunningExecutableFolder() + "\\qoxa_platform_test_child.exe");
  if (!child) return nullptr;
  char ready[5];
  if (child->Receive(ready, sizeof ready, Clock::now() + seconds(20)) != Transfer::Done ||
      std::memcmp(ready, "ready", 5) != 0)
    return nullptr;
  return child;
}

// Sends a one-letter request (with `extra` bytes after it) and gives the child's answer byte.
char Ask(ChildProcess& child, char request, const void* extra = nullptr, size_t extraSize = 0) {
  char answer = '?';
  if (child.Send(&request, 1, Clock::now() + seconds(10)) != Transfer::Done) return '!';
  if (extraSize > 0 && child.Send(extra, extraSize, Clock::now() + seconds(10)) != Transfer::Done) return '!';
  if (child.Receive(&answer, 1, Clock::now() + seconds(20)) != Transfer::Done) return '!';
  return answer;
}

#define EXPECT_ENFORCED(held, limit)                                                \
  do {                                                                              \
    if (!(held) && UnderWine()) GTEST_SKIP() << "not enforced under Wine: " << limit; \
    EXPECT_TRUE(held) << limit;                                                     \
  } while (false)

TEST(ChildProcessWindows, ChannelCarriesBytesBothWaysAndTheChildsEndIsTold) {
  auto child = StartChild();
  ASSERT_TRUE(child);
  char echoed[4] = {};
  const char request[] = {'e', 'a', '\0', '\xFF', 'z'};
  ASSERT_EQ(child->Send(request, sizeof request, Clock::now() + seconds(10)), Transfer::Done);
  ASSERT_EQ(child->Receive(echoed, 4, Clock::now() + seconds(10)), Transfer::Done);
  EXPECT_EQ(std::memcmp(echoed, request + 1, 4), 0);
  // Nothing comes: the wait ends at its deadline.
  char none;
  EXPECT_EQ(child->Receive(&none, 1, Clock::now() + std::chrono::milliseconds(50)), Transfer::TimedOut);
  EXPECT_FALSE(child->WaitReadable(Clock::now() + std::chrono::milliseconds(20)));
  // Wine gives no memory figures of another process.
  if (!UnderWine()) {
    EXPECT_GT(child->AddressSpaceBytes(), 0u);
  }
  const char exit = 'x';
  ASSERT_EQ(child->Send(&exit, 1, Clock::now() + seconds(10)), Transfer::Done);
  EXPECT_EQ(child->Receive(&none, 1, Clock::now() + seconds(10)), Transfer::Closed);
  EXPECT_EQ(child->Reap(Clock::now() + seconds(10)), ChildEnd::Exited);
}

TEST(ChildProcessWindows, KillEndsTheChild) {
  auto child = StartChild();
  ASSERT_TRUE(child);
  EXPECT_EQ(child->Kill(), ChildEnd::KilledByParent);
  char none;
  EXPECT_EQ(child->Receive(&none, 1, Clock::now() + seconds(5)), Transfer::Closed);
}

TEST(ChildProcessWindows, AlarmEndsTheWorkerOutOfTime) {
  auto child = StartChild();
  ASSERT_TRUE(child);
  const char alarm = 'a';
  ASSERT_EQ(child->Send(&alarm, 1, Clock::now() + seconds(10)), Transfer::Done);
  EXPECT_ENFORCED(child->Reap(Clock::now() + seconds(15)) == ChildEnd::OutOfTime,
                  "the worker's alarm (a timer that ends its process) inside a job");
}

TEST(ChildProcessWindows, MemoryLimitRefusesAllocations) {
  auto free = StartChild();
  ASSERT_TRUE(free);
  ASSERT_EQ(Ask(*free, 'm'), '1');  // 256 MB are there without a limit
  auto capped = StartChild();
  ASSERT_TRUE(capped);
  ASSERT_TRUE(capped->LimitAddressSpace(capped->AddressSpaceBytes() + (64u << 20)));
  EXPECT_ENFORCED(Ask(*capped, 'm') == '0', "the job's memory limit");
}

TEST(ChildProcessWindows, ProcessorTimeLimitEndsTheChild) {
  auto child = StartChild();
  ASSERT_TRUE(child);
  ASSERT_TRUE(child->LimitProcessorTime(seconds(1)));
  const char spin = 't';
  ASSERT_EQ(child->Send(&spin, 1, Clock::now() + seconds(10)), Transfer::Done);
  EXPECT_ENFORCED(child->Reap(Clock::now() + seconds(10)) == ChildEnd::OutOfTime, "the job's processor-time limit");
}

TEST(ChildProcessWindows, NoOtherProcessCanBeStarted) {
  auto child = StartChild();
  ASSERT_TRUE(child);
  EXPECT_ENFORCED(Ask(*child, 'p') == '0', "the job's limit of one process");
}

TEST(ChildProcessWindows, OnlyTheChannelIsInherited) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE event = CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  auto child = StartChild();
  ASSERT_TRUE(child);
  const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(event));
  const char answer = Ask(*child, 'h', &value, sizeof value);
  CloseHandle(event);
  ASSERT_NE(answer, '!');
  EXPECT_ENFORCED(answer == '0', "inheriting only the handles named");
}

}  // namespace
