// The child process on Linux, with the shell as the child: it reads its commands from its
// standard input, the channel, and can write to it.
#include <gtest/gtest.h>

#include <string>

#include "platform/ChildProcess.h"

namespace {

using namespace qoxa::platform;
using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

// True only when Send reports Done for the whole command within 10 seconds.
bool SendCommand(ChildProcess& shell, const std::string& command) {
  return shell.Send(command.data(), command.size(), Clock::now() + seconds(10)) == Transfer::Done;
}

TEST(ChildProcessLinux, ChannelCarriesBytesBothWaysAndTheChildsEndIsTold) {
  auto shell = ChildProcess::Start("/bin/sh");
  ASSERT_TRUE(shell);
  // exec 1>&0 points the shell's standard output at its standard input, the channel, so echo's
  // reply comes back through Receive.
  ASSERT_TRUE(SendCommand(*shell, "exec 1>&0; echo ready\n"));
  char answer[6] = {};
  ASSERT_EQ(shell->Receive(answer, 6, Clock::now() + seconds(10)), Transfer::Done);
  EXPECT_EQ(std::string(answer, 6), "ready\n");
  // Nothing more has been written, so a 50 ms deadline ends in TimedOut.
  EXPECT_EQ(shell->Receive(answer, 1, Clock::now() + std::chrono::milliseconds(50)), Transfer::TimedOut);
  ASSERT_TRUE(SendCommand(*shell, "exit 3\n"));
  // exit 3 closes the shell's end, so Receive reports Closed, and a normal exit with status 3
  // still reaps as Exited.
  EXPECT_EQ(shell->Receive(answer, 1, Clock::now() + seconds(10)), Transfer::Closed);
  EXPECT_EQ(shell->Reap(Clock::now() + seconds(10)), ChildEnd::Exited);
}

TEST(ChildProcessLinux, ProcessorTimeLimitEndsTheChildOutOfTime) {
  auto shell = ChildProcess::Start("/bin/sh");
  ASSERT_TRUE(shell);
  // The loop that follows never ends by itself, so only this 1-second limit can end the shell
  // within the 20-second wait.
  ASSERT_TRUE(shell->LimitProcessorTime(seconds(1)));
  ASSERT_TRUE(SendCommand(*shell, "while :; do :; done\n"));
  EXPECT_EQ(shell->Reap(Clock::now() + seconds(20)), ChildEnd::OutOfTime);
}

TEST(ChildProcessLinux, KillEndsTheChild) {
  auto shell = ChildProcess::Start("/bin/sh");
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->Kill(), ChildEnd::KilledByParent);
}

}  // namespace
