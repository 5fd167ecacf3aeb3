// ChildProcess on Windows: CreateProcessAsUser with a restricted token (no privileges), the child
// suspended until it is in a Job object (at most one process: it cannot start another; its memory
// and processor time capped on request; killed with the job), a named pipe opened for overlapped
// I/O as the channel, and only the channel and the standard output and error inherited.
#include <windows.h>
// After windows.h, which they need.
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/WindowsExitCodes.h"
#include "platform/WindowsText.h"
#include "platform/WorkProgress.h"

namespace qoxa::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long one wait lasts before the child's memory (and the request to cancel) is looked at again.
constexpr DWORD kSampleIntervalMs = 10;
// The most one overlapped write carries, so that progress is reported as the bytes go.
constexpr DWORD kWriteChunk = 1 << 16;

DWORD WaitMs(Deadline deadline) {
  const auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<DWORD>(std::min<long long>(ms, kSampleIntervalMs));
}

ChildEnd EndOf(DWORD code) {
  if (code == kKilledByParentExitCode) return ChildEnd::KilledByParent;
  if (code == kAlarmExitCode || code == kProcessorTimeExitCode) return ChildEnd::OutOfTime;
  if (code >= 0xC0000000u) return ChildEnd::Crashed;  // an NTSTATUS error: access violation, stack overflow...
  return ChildEnd::Exited;
}

struct OwnedHandle {
  HANDLE value = nullptr;
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : value(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~OwnedHandle() {
    if (value != nullptr) CloseHandle(value);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  void Reset(HANDLE handle) {
    if (value != nullptr) CloseHandle(value);
    value = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
  }
};

// An inheritable copy of one of this process's standard handles; null when it has none.
HANDLE InheritableCopy(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

// This process's token without its privileges, for the child; null when it cannot be made.
HANDLE RestrictedToken() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_QUERY, &token))
    return nullptr;
  HANDLE restricted = nullptr;
  if (!CreateRestrictedToken(token, DISABLE_MAX_PRIVILEGE, 0, nullptr, 0, nullptr, 0, nullptr, &restricted))
    restricted = nullptr;
  CloseHandle(token);
  return restricted;
}

}  // namespace

struct ChildProcess::Handle {
  OwnedHandle process;
  OwnedHandle job;
  OwnedHandle channel;  // this process's end of the pipe, opened for overlapped I/O
  OwnedHandle ioDone;   // the event of the overlapped operation under way
  bool reaped = false;
  ChildEnd end = ChildEnd::Unknown;

  // The child's end if it has ended, or nothing while it runs.
  bool TryReap() {
    if (reaped) return true;
    if (WaitForSingleObject(process.value, 0) != WAIT_OBJECT_0) return false;
    DWORD code = 0;
    reaped = true;
    end = GetExitCodeProcess(process.value, &code) ? EndOf(code) : ChildEnd::Unknown;
    return true;
  }

  // Runs one overlapped read or write of at most `size` bytes to its end: Done with the bytes
  // moved, Closed when the pipe broke, TimedOut or Cancelled (the operation is then cancelled).
  template <typename Start>
  Transfer Run(Start start, DWORD& moved, Deadline deadline, const ProgressStep* step, ChildProcess& owner) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = ioDone.value;
    ResetEvent(ioDone.value);
    moved = 0;
    if (!start(&overlapped)) {
      const DWORD error = GetLastError();
      if (error != ERROR_IO_PENDING) return Transfer::Closed;
    }
    for (;;) {
      const DWORD waited = WaitForSingleObject(ioDone.value, WaitMs(deadline));
      if (waited == WAIT_OBJECT_0) break;
      owner.SampleAddressSpace();
      const bool cancelled = step != nullptr && step->Cancelled();
      if (cancelled || Clock::now() >= deadline) {
        CancelIoEx(channel.value, &overlapped);
        GetOverlappedResult(channel.value, &overlapped, &moved, TRUE);
        return cancelled ? Transfer::Cancelled : Transfer::TimedOut;
      }
    }
    if (!GetOverlappedResult(channel.value, &overlapped, &moved, FALSE)) return Transfer::Closed;
    return Transfer::Done;
  }
};

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& executable) {
  static std::atomic<unsigned> started{0};
  const std::wstring pipeName = L"\\\\.\\pipe\\qoxa-json-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(++started) + L"-" + std::to_wstring(GetTickCount64());
  auto handle = std::make_unique<Handle>();
  handle->channel.Reset(CreateNamedPipeW(
      pipeName.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 1 << 16, 1 << 16, 0, nullptr));
  handle->ioDone.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (handle->channel.value == nullptr || handle->ioDone.value == nullptr) return nullptr;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  OwnedHandle childEnd(
      CreateFileW(pipeName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr));
  if (childEnd.value == nullptr) return nullptr;
  OwnedHandle output(InheritableCopy(STD_OUTPUT_HANDLE));
  OwnedHandle error(InheritableCopy(STD_ERROR_HANDLE));

  // The job: one process at most (no children of the child), killed with the job's last handle
  // (this process's), no error dialog for an unhandled exception.
  handle->job.Reset(CreateJobObjectW(nullptr, nullptr));
  if (handle->job.value == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_ACTIVE_PROCESS | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                            JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  limits.BasicLimitInformation.ActiveProcessLimit = 1;
  if (!SetInformationJobObject(handle->job.value, JobObjectExtendedLimitInformation, &limits, sizeof limits))
    return nullptr;

  // Only the channel and the standard output and error are inherited, whatever else this
  // process holds as inheritable.
  std::vector<HANDLE> inherited{childEnd.value};
  for (HANDLE h : {output.value, error.value})
    if (h != nullptr) inherited.push_back(h);
  SIZE_T listBytes = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &listBytes);
  std::vector<char> listMemory(listBytes);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
  const bool listMade = InitializeProcThreadAttributeList(list, 1, 0, &listBytes) &&
                        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                                  inherited.size() * sizeof(HANDLE), nullptr, nullptr);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = childEnd.value;
  startup.StartupInfo.hStdOutput = output.value;
  startup.StartupInfo.hStdError = error.value;
  startup.lpAttributeList = listMade ? list : nullptr;
  const std::wstring program = WindowsFileName(executable);
  std::wstring commandLine = L"\"" + program + L"\"";
  const DWORD flags =
      CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | (listMade ? EXTENDED_STARTUPINFO_PRESENT : 0);
  PROCESS_INFORMATION process{};
  OwnedHandle token(RestrictedToken());
  bool created =
      token.value != nullptr && CreateProcessAsUserW(token.value, program.c_str(), commandLine.data(), nullptr, nullptr,
                                                     TRUE, flags, nullptr, nullptr, &startup.StartupInfo, &process);
  // Without a restricted token (a system that cannot make one) the child runs with this process's
  // rights, still inside its job.
  if (!created)
    created = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                             &startup.StartupInfo, &process);
  if (listMade) DeleteProcThreadAttributeList(list);
  if (!created) return nullptr;
  handle->process.Reset(process.hProcess);
  OwnedHandle thread(process.hThread);
  if (!AssignProcessToJobObject(handle->job.value, process.hProcess)) {
    TerminateProcess(process.hProcess, kKilledByParentExitCode);
    return nullptr;
  }
  ResumeThread(process.hThread);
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
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, kWriteChunk));
    DWORD sent = 0;
    const Transfer transfer = handle_->Run(
        [&](OVERLAPPED* overlapped) { return WriteFile(handle_->channel.value, p, chunk, nullptr, overlapped) != 0; },
        sent, deadline, step, *this);
    if (transfer != Transfer::Done) return transfer;
    p += sent;
    size -= sent;
  }
  return Transfer::Done;
}

Transfer ChildProcess::Receive(void* bytes, size_t size, Deadline deadline, const ProgressStep* step) {
  auto* p = static_cast<char*>(bytes);
  while (size > 0) {
    if (step != nullptr && step->Cancelled()) return Transfer::Cancelled;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    DWORD got = 0;
    const Transfer transfer = handle_->Run(
        [&](OVERLAPPED* overlapped) { return ReadFile(handle_->channel.value, p, chunk, nullptr, overlapped) != 0; },
        got, deadline, step, *this);
    if (transfer != Transfer::Done) return transfer;
    if (got == 0) return Transfer::Closed;
    p += got;
    size -= got;
  }
  return Transfer::Done;
}

bool ChildProcess::WaitReadable(Deadline deadline) {
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(handle_->channel.value, nullptr, 0, nullptr, &available, nullptr))
      return true;  // Receive says why
    if (available > 0) return true;
    SampleAddressSpace();
    if (Clock::now() >= deadline) return false;
    Sleep(std::max<DWORD>(1, WaitMs(deadline)));
  }
}

// The child's committed private memory: what its job's memory limit counts.
uint64_t ChildProcess::AddressSpaceBytes() const {
  if (handle_->reaped) return 0;
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(handle_->process.value, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters))
    return 0;
  return counters.PrivateUsage;
}

void ChildProcess::SampleAddressSpace() { peakAddressSpace_ = std::max(peakAddressSpace_, AddressSpaceBytes()); }

namespace {

bool ChangeJobLimits(HANDLE job, DWORD flag, const auto& set) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  if (!QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits, nullptr)) return false;
  limits.BasicLimitInformation.LimitFlags |= flag;
  set(limits);
  return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) != 0;
}

}  // namespace

bool ChildProcess::LimitAddressSpace(uint64_t bytes) {
  if (handle_->reaped) return false;
  return ChangeJobLimits(handle_->job.value, JOB_OBJECT_LIMIT_PROCESS_MEMORY,
                         [&](auto& limits) { limits.ProcessMemoryLimit = static_cast<SIZE_T>(bytes); });
}

bool ChildProcess::LimitProcessorTime(std::chrono::seconds seconds) {
  if (handle_->reaped || seconds.count() <= 0) return false;
  return ChangeJobLimits(handle_->job.value, JOB_OBJECT_LIMIT_PROCESS_TIME, [&](auto& limits) {
    limits.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart = seconds.count() * 10'000'000LL;
  });
}

ChildEnd ChildProcess::Kill() {
  if (handle_->TryReap()) return handle_->end;
  TerminateProcess(handle_->process.value, kKilledByParentExitCode);
  WaitForSingleObject(handle_->process.value, INFINITE);
  handle_->reaped = true;
  handle_->end = ChildEnd::KilledByParent;
  return handle_->end;
}

ChildEnd ChildProcess::Reap(Deadline deadline) {
  // Breaking the pipe tells a child waiting for the next request that none will come.
  CancelIoEx(handle_->channel.value, nullptr);
  DisconnectNamedPipe(handle_->channel.value);
  while (!handle_->TryReap()) {
    if (Clock::now() >= deadline) return Kill();
    WaitForSingleObject(handle_->process.value, std::max<DWORD>(1, WaitMs(deadline)));
  }
  return handle_->end;
}

std::string RunningExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::string() : Utf8FromWindows(path.substr(0, separator));
}

bool IsExecutableFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WindowsFileName(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace qoxa::platform
