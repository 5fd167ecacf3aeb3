// The worker sandbox, entered by a child of the test: what it forbids fails, threads still start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/WorkerProcess.h"

namespace {

// Each check is one bit of the child's exit status: set when the check failed.
struct Check {
  const char* what;
  bool (*holds)();
};

const Check kChecks[] = {
    {"no file can be opened", [] { return open("/etc/hostname", O_RDONLY) < 0; }},
    {"no network socket", [] { return socket(AF_INET, SOCK_STREAM, 0) < 0 && socket(AF_INET6, SOCK_DGRAM, 0) < 0; }},
    {"no local socket", [] { return socket(AF_UNIX, SOCK_STREAM, 0) < 0; }},
    {"no new process",
     [] {
       const pid_t child = fork();
       if (child == 0) _exit(0);
       return child < 0;
     }},
    {"no other program",
     [] {
       char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
       return execv("/bin/true", argv) < 0;
     }},
    {"no signal to another process", [] { return kill(getppid(), 0) < 0; }},
    {"no raised limit",
     [] {
       const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
       rlimit current{};
       return getrlimit(RLIMIT_AS, &current) == 0 && setrlimit(RLIMIT_AS, &unlimited) < 0;
     }},
    {"threads still start",
     [] {
       bool ran = false;
       std::thread([&] { ran = true; }).join();
       return ran;
     }},
};

TEST(WorkerProcess, SandboxForbidsFilesProcessesNetworkAndLimitsButNotThreads) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    qoxa::platform::CloseInheritedFiles(true);
    if (!qoxa::platform::EnterSandbox()) _exit(255);
    int failed = 0;
    for (size_t i = 0; i < std::size(kChecks); ++i) {
      if (!kChecks[i].holds()) failed |= 1 << i;
    }
    _exit(failed);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  const int failed = WEXITSTATUS(status);
  ASSERT_NE(failed, 255) << "the sandbox could not be entered";
  for (size_t i = 0; i < std::size(kChecks); ++i) EXPECT_EQ(failed & (1 << i), 0) << kChecks[i].what;
}

}  // namespace
