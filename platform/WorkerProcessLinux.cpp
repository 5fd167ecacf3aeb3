// The worker's side on Linux: its channel is standard input, its alarm is alarm(), and its
// sandbox is resource limits and a seccomp filter (libseccomp) that allows the system calls a
// script engine needs to compute and to run its own threads, and nothing else.
#include <fcntl.h>
#include <linux/sched.h>
#include <poll.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/WorkerProcess.h"

namespace qoxa::platform {
namespace {

struct FilterDeleter {
  void operator()(void* filter) const { seccomp_release(filter); }
};

// System calls allowed with any arguments: memory, reading and writing the descriptors the
// process has (only its channel is left), waiting, time, signals to itself, random numbers and
// the end of a thread or of the process.
constexpr int kAllowed[] = {
    SCMP_SYS(read),
    SCMP_SYS(write),
    SCMP_SYS(readv),
    SCMP_SYS(writev),
    SCMP_SYS(poll),
    SCMP_SYS(ppoll),
    SCMP_SYS(close),
    SCMP_SYS(fstat),
    SCMP_SYS(lseek),
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mprotect),
    SCMP_SYS(madvise),
    SCMP_SYS(mremap),
    SCMP_SYS(brk),
    SCMP_SYS(mincore),
    SCMP_SYS(futex),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(get_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(set_tid_address),
    SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity),
    SCMP_SYS(getpid),
    SCMP_SYS(gettid),
    SCMP_SYS(getuid),
    SCMP_SYS(geteuid),
    SCMP_SYS(getgid),
    SCMP_SYS(getegid),
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(restart_syscall),
    SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_getres),
    SCMP_SYS(gettimeofday),
    SCMP_SYS(time),
    SCMP_SYS(nanosleep),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(alarm),
    SCMP_SYS(getrusage),
    SCMP_SYS(times),
    SCMP_SYS(sysinfo),
    SCMP_SYS(getrandom),
    SCMP_SYS(membarrier),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
};

bool AllowAll(void* filter) {
  for (int call : kAllowed) {
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) != 0) return false;
  }
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers test whether memory is readable by writing it into a pipe of their own.
  if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(pipe2), 0) != 0) return false;
#endif
  return true;
}

// The status of a file only through a descriptor the process holds. The C library's fstat asks
// newfstatat(fd, "", buf, AT_EMPTY_PATH), but newfstatat with a path (an absolute one ignores the
// descriptor, AT_EMPTY_PATH or not) would tell whether any file exists, its size and owner, and a
// filter cannot read the path. So newfstatat with AT_EMPTY_PATH traps into this handler, which
// answers the descriptor form with fstat (never the current folder: AT_FDCWD is no descriptor)
// and a path with EPERM; statx and the other status calls are not allowed at all.
#if defined(__x86_64__)
void AnswerStatusCall(int, siginfo_t* info, void* context) {
  greg_t* registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
  long result = -EPERM;
  if (info->si_syscall == SYS_newfstatat) {
    const auto* path = reinterpret_cast<const char*>(registers[REG_RSI]);
    const auto flags = static_cast<int>(registers[REG_R10]);
    if ((flags & AT_EMPTY_PATH) != 0 && (path == nullptr || path[0] == '\0')) {
      const int savedErrno = errno;
      const long done =
          syscall(SYS_fstat, static_cast<int>(registers[REG_RDI]), reinterpret_cast<struct stat*>(registers[REG_RDX]));
      result = done < 0 ? -errno : done;
      errno = savedErrno;
    }
  }
  registers[REG_RAX] = result;
}

bool AllowStatusOfDescriptors(void* filter) {
  struct sigaction action {};
  action.sa_sigaction = AnswerStatusCall;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGSYS, &action, nullptr) == 0 &&
         // Without AT_EMPTY_PATH it is a lookup by path: refused with EPERM like every call not
         // allowed, without a signal.
         seccomp_rule_add(filter, SCMP_ACT_TRAP, SCMP_SYS(newfstatat), 1,
                          SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)) == 0;
}
#else
// Elsewhere newfstatat is refused like every call not allowed; fstat stays.
bool AllowStatusOfDescriptors(void*) { return true; }
#endif

// Calls allowed only in a harmless form.
bool AllowNarrowed(void* filter) {
  const auto self = static_cast<scmp_datum_t>(getpid());
  return
      // New threads only: clone must share the thread group (fork and vfork do not).
      seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                       SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)) == 0 &&
      // clone3 passes its flags in memory a filter cannot read: it answers "not implemented", and
      // the C library then starts its threads with clone.
      seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0 &&
      // Signals only to threads of this process (abort and raise use tgkill).
      seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, self)) == 0 &&
      // Reading limits, never changing them.
      seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 1, SCMP_A2(SCMP_CMP_EQ, 0)) == 0 &&
      seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(getrlimit), 0) == 0 &&
      // Naming threads and memory areas.
      seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prctl), 1, SCMP_A0(SCMP_CMP_EQ, PR_SET_NAME)) == 0 &&
      seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prctl), 1, SCMP_A0(SCMP_CMP_EQ, PR_GET_NAME)) == 0 &&
      seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prctl), 1, SCMP_A0(SCMP_CMP_EQ, PR_GET_DUMPABLE)) == 0;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr rlim_t kDescriptors = 5;  // the standard three and the sanitizers' pipe
#else
constexpr rlim_t kDescriptors = 3;
#endif

bool SetLimit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  return setrlimit(resource, &limit) == 0;
}

}  // namespace

void CloseInheritedFiles(bool keepStandardError) {
  if (keepStandardError) {
    close(STDOUT_FILENO);
    if (close_range(STDERR_FILENO + 1, ~0U, 0) == 0) return;
  } else if (close_range(STDOUT_FILENO, ~0U, 0) == 0) {
    return;
  }
  const long open = sysconf(_SC_OPEN_MAX);
  for (int fd = STDOUT_FILENO; fd < (open > 0 ? open : 1024); ++fd) {
    if (fd != STDERR_FILENO || !keepStandardError) close(fd);
  }
}

bool EnterSandbox() {
  // No core files of a worker that crashes, and no descriptor beyond the three standard ones.
  if (!SetLimit(RLIMIT_CORE, 0) || !SetLimit(RLIMIT_NOFILE, kDescriptors)) return false;
  // Everything not allowed fails with EPERM: opening files, sockets, fork, exec, kill, ptrace,
  // setting limits...
  std::unique_ptr<void, FilterDeleter> filter(seccomp_init(SCMP_ACT_ERRNO(EPERM)));
  if (!filter) return false;
  // The filter holds for the engine's threads started before it too.
  if (seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_TSYNC, 1) != 0) return false;
  if (!AllowAll(filter.get()) || !AllowNarrowed(filter.get()) || !AllowStatusOfDescriptors(filter.get())) return false;
  return seccomp_load(filter.get()) == 0;
}

bool ReadFromParent(void* bytes, size_t size) {
  auto* p = static_cast<char*>(bytes);
  while (size > 0) {
    const ssize_t got = read(STDIN_FILENO, p, size);
    if (got > 0) {
      p += got;
      size -= static_cast<size_t>(got);
    } else if (got == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool WriteToParent(const void* bytes, size_t size) {
  const auto* p = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t put = write(STDIN_FILENO, p, size);
    if (put > 0) {
      p += put;
      size -= static_cast<size_t>(put);
    } else if (put < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool ParentMessageWaiting(std::chrono::milliseconds wait) {
  pollfd channel{STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&channel, 1, static_cast<int>(wait.count()));
  return ready > 0;  // a closed channel counts too: the next read finds it so
}

// SIGALRM's default action ends the process; nothing in the worker catches it.
void EndProcessAfter(unsigned seconds) { alarm(seconds); }

}  // namespace qoxa::platform
