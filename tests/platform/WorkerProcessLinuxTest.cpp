// The worker sandbox, entered by a child of the test: what it forbids fails, threads still start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <span>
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

// The status of a file only through a descriptor the process holds: no path is looked up, in
// whatever form the call is made.
const char* const kFile = "/";  // there on every system
const Check kStatusChecks[] = {
    {"no status by path",
     [] {
       struct stat st {};
       return stat(kFile, &st) < 0 && errno == EPERM && lstat(kFile, &st) < 0;
     }},
    {"no status by an absolute path beside a descriptor",
     [] {
       struct stat st {};
       return syscall(SYS_newfstatat, STDERR_FILENO, kFile, &st, AT_EMPTY_PATH) < 0 &&
              syscall(SYS_newfstatat, AT_FDCWD, kFile, &st, 0) < 0;
     }},
    {"no status of the current folder",
     [] {
       struct stat st {};
       return syscall(SYS_newfstatat, AT_FDCWD, "", &st, AT_EMPTY_PATH) < 0 && fstatat(AT_FDCWD, ".", &st, 0) < 0;
     }},
    {"no statx or access by path",
     [] {
       struct statx stx {};
       return syscall(SYS_statx, AT_FDCWD, kFile, 0, STATX_SIZE, &stx) < 0 &&
              syscall(SYS_statx, STDERR_FILENO, "", AT_EMPTY_PATH, STATX_SIZE, &stx) < 0 && access(kFile, F_OK) < 0;
     }},
    {"the status of an open descriptor",
     [] {
       struct stat st {};
       return fstat(STDERR_FILENO, &st) == 0 && st.st_mode != 0 && syscall(SYS_fstat, STDERR_FILENO, &st) == 0 &&
              fstat(99, &st) < 0 && errno == EBADF;
     }},
};

// Runs the checks in a child that enters the sandbox; each check is one bit of its exit status.
void ExpectHoldInSandbox(std::span<const Check> checks) {
  ASSERT_LE(checks.size(), 8u);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    qoxa::platform::CloseInheritedFiles(true);
    if (!qoxa::platform::EnterSandbox()) _exit(255);
    int failed = 0;
    for (size_t i = 0; i < checks.size(); ++i) {
      if (!checks[i].holds()) failed |= 1 << i;
    }
    _exit(failed);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  const int failed = WEXITSTATUS(status);
  ASSERT_NE(failed, 255) << "the sandbox could not be entered";
  for (size_t i = 0; i < checks.size(); ++i) EXPECT_EQ(failed & (1 << i), 0) << checks[i].what;
}

TEST(WorkerProcess, SandboxForbidsFilesProcessesNetworkAndLimitsButNotThreads) { ExpectHoldInSandbox(kChecks); }

TEST(WorkerProcess, SandboxGivesTheStatusOfOpenDescriptorsOnly) {
  struct stat st {};
  ASSERT_EQ(stat(kFile, &st), 0);  // the file is there: only the sandbox can hide it
  ExpectHoldInSandbox(kStatusChecks);
}

}  // namespace
