// ChildProcess on Linux: posix_spawn, a socket pair as the channel, /proc for the address space,
// prlimit for its cap, SIGKILL and waitpid for the end.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/ChildProcess.h"
#include "platform/WorkProgress.h"

extern char** environ;

namespace qoxa::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long one wait lasts before the child's address space (and the request to cancel) is looked
// at again.
constexpr auto kSampleInterval = std::chrono::milliseconds(10);

int PollTimeoutMs(Deadline deadline) {
  const auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto slice = std::min<Clock::duration>(left, kSampleInterval);
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
}

ChildEnd EndOf(int status) {
  if (WIFEXITED(status)) return ChildEnd::Exited;
  if (!WIFSIGNALED(status)) return ChildEnd::Unknown;
  switch (WTERMSIG(status)) {
    case SIGALRM:
    case SIGXCPU: return ChildEnd::OutOfTime;
    case SIGKILL: return ChildEnd::Killed;
    default: return ChildEnd::Crashed;
  }
}

}  // namespace

struct ChildProcess::Handle {
  pid_t pid = -1;
  int channel = -1;
  bool reaped = false;
  ChildEnd end = ChildEnd::Unknown;

  ~Handle() {
    if (channel >= 0) close(channel);
  }

  // The child's end if it has ended (reaping it), or nothing while it runs.
  bool TryReap() {
    if (reaped) return true;
    int status = 0;
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == 0) return false;
    reaped = true;
    end = got == pid ? EndOf(status) : ChildEnd::Unknown;  // -1: reaped elsewhere
    return true;
  }
};

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& executable) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return nullptr;
  auto handle = std::make_unique<Handle>();
  handle->channel = fds[0];

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // The child's end becomes its standard input (dup2 clears close-on-exec on the copy).
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
  // A clean signal state: nothing blocked, and the signals this process may ignore at default.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGALRM, SIGXCPU, SIGCHLD, SIGHUP, SIGINT, SIGTERM}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(fds[1]);
  if (failed != 0) return nullptr;
  handle->pid = pid;
  return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(handle)));
}

ChildProcess::ChildProcess(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

ChildProcess::~ChildProcess() {
  if (!handle_->reaped) Kill();
}

Transfer ChildProcess::Send(const void* bytes, size_t size, Deadline deadline, const ProgressStep* step) {
  const auto* p = static_cast<const char*>(bytes);
  const size_t total = size;
  while (size > 0) {
    if (step != nullptr && !step->Report(total - size, total)) return Transfer::Cancelled;
    // MSG_NOSIGNAL: a child that has gone gives EPIPE here instead of a SIGPIPE for this process.
    const ssize_t sent = send(handle_->channel, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      p += sent;
      size -= static_cast<size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Transfer::Closed;
    pollfd wait{handle_->channel, POLLOUT, 0};
    const int ready = poll(&wait, 1, PollTimeoutMs(deadline));
    if (ready < 0 && errno != EINTR) return Transfer::Closed;
    if (ready == 0) {
      SampleAddressSpace();
      if (Clock::now() >= deadline) return Transfer::TimedOut;
    } else if (ready > 0 && (wait.revents & (POLLERR | POLLHUP)) != 0) {
      return Transfer::Closed;
    }
  }
  return Transfer::Done;
}

Transfer ChildProcess::Receive(void* bytes, size_t size, Deadline deadline, const ProgressStep* step) {
  auto* p = static_cast<char*>(bytes);
  while (size > 0) {
    if (step != nullptr && step->Cancelled()) return Transfer::Cancelled;
    const ssize_t got = recv(handle_->channel, p, size, MSG_DONTWAIT);
    if (got > 0) {
      p += got;
      size -= static_cast<size_t>(got);
      continue;
    }
    if (got == 0) return Transfer::Closed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Transfer::Closed;
    pollfd wait{handle_->channel, POLLIN, 0};
    const int ready = poll(&wait, 1, PollTimeoutMs(deadline));
    if (ready < 0 && errno != EINTR) return Transfer::Closed;
    if (ready == 0) {
      SampleAddressSpace();
      if (Clock::now() >= deadline) return Transfer::TimedOut;
    }
  }
  return Transfer::Done;
}

bool ChildProcess::WaitReadable(Deadline deadline) {
  for (;;) {
    pollfd wait{handle_->channel, POLLIN, 0};
    const int ready = poll(&wait, 1, PollTimeoutMs(deadline));
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;  // a failed channel: Receive says so
    if (ready == 0) SampleAddressSpace();
    if (Clock::now() >= deadline) return false;
  }
}

uint64_t ChildProcess::AddressSpaceBytes() const {
  if (handle_->reaped) return 0;
  const std::string file = "/proc/" + std::to_string(handle_->pid) + "/statm";
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[64];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  static const uint64_t pageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  return std::strtoull(text, nullptr, 10) * pageSize;  // the first field: the whole address space in pages
}

void ChildProcess::SampleAddressSpace() { peakAddressSpace_ = std::max(peakAddressSpace_, AddressSpaceBytes()); }

bool ChildProcess::LimitAddressSpace(uint64_t bytes) {
  if (handle_->reaped) return false;
  rlimit current{};
  if (prlimit(handle_->pid, RLIMIT_AS, nullptr, &current) != 0) return false;
  // Only the soft limit is set: this process could never raise a lowered hard limit again. The
  // child cannot raise it itself (its sandbox forbids changing limits).
  rlimit wanted = current;
  wanted.rlim_cur = current.rlim_max == RLIM_INFINITY ? bytes : std::min<uint64_t>(bytes, current.rlim_max);
  return prlimit(handle_->pid, RLIMIT_AS, &wanted, nullptr) == 0;
}

bool ChildProcess::LimitProcessorTime(std::chrono::seconds seconds) {
  if (handle_->reaped || seconds.count() <= 0) return false;
  rlimit current{};
  if (prlimit(handle_->pid, RLIMIT_CPU, nullptr, &current) != 0) return false;
  // The soft limit sends SIGXCPU (OutOfTime); the hard one, left as it is, could not be raised again.
  rlimit wanted = current;
  const auto limit = static_cast<rlim_t>(seconds.count());
  wanted.rlim_cur = current.rlim_max == RLIM_INFINITY ? limit : std::min<rlim_t>(limit, current.rlim_max);
  return prlimit(handle_->pid, RLIMIT_CPU, &wanted, nullptr) == 0;
}

ChildEnd ChildProcess::Kill() {
  if (handle_->TryReap()) return handle_->end;
  kill(handle_->pid, SIGKILL);
  int status = 0;
  pid_t got;
  do {
    got = waitpid(handle_->pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  handle_->reaped = true;
  handle_->end = ChildEnd::KilledByParent;
  return handle_->end;
}

ChildEnd ChildProcess::Reap(Deadline deadline) {
  // Closing our end tells a child waiting for the next request that none will come.
  shutdown(handle_->channel, SHUT_RDWR);
  while (!handle_->TryReap()) {
    if (Clock::now() >= deadline) return Kill();
    usleep(1000);
  }
  return handle_->end;
}

std::string RunningExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string executable(path, static_cast<size_t>(length));
  const size_t slash = executable.rfind('/');
  return slash == std::string::npos ? std::string() : executable.substr(0, slash);
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace qoxa::platform
