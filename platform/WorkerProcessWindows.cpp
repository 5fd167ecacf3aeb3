// The worker's side on Windows. Its limits are its parent's doing: the job it was started in (one
// process at most, memory and processor time on request) and the restricted token it runs with;
// EnterSandbox checks that it is in a job and turns off the system's error dialogs. The channel
// is the standard input, one end of a named pipe.
#include <windows.h>

#include <chrono>

#include "platform/WindowsExitCodes.h"
#include "platform/WorkerProcess.h"

namespace qoxa::platform {
namespace {

HANDLE Channel() { return GetStdHandle(STD_INPUT_HANDLE); }

void CloseStandardHandle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  SetStdHandle(which, nullptr);
}

HANDLE alarmTimer = nullptr;

void CALLBACK EndNow(PVOID, BOOLEAN) { TerminateProcess(GetCurrentProcess(), kAlarmExitCode); }

}  // namespace

// Only the channel and the standard output and error were inherited (the parent names them);
// what is not wanted of those is closed.
void CloseInheritedFiles(bool keepStandardError) {
  CloseStandardHandle(STD_OUTPUT_HANDLE);
  if (!keepStandardError) CloseStandardHandle(STD_ERROR_HANDLE);
}

bool EnterSandbox() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  BOOL inJob = FALSE;
  return IsProcessInJob(GetCurrentProcess(), nullptr, &inJob) && inJob;
}

bool ReadFromParent(void* bytes, size_t size) {
  auto* p = static_cast<char*>(bytes);
  while (size > 0) {
    DWORD got = 0;
    const DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    if (!ReadFile(Channel(), p, chunk, &got, nullptr) || got == 0) return false;
    p += got;
    size -= got;
  }
  return true;
}

bool WriteToParent(const void* bytes, size_t size) {
  const auto* p = static_cast<const char*>(bytes);
  while (size > 0) {
    DWORD sent = 0;
    const DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    if (!WriteFile(Channel(), p, chunk, &sent, nullptr) || sent == 0) return false;
    p += sent;
    size -= sent;
  }
  return true;
}

bool ParentMessageWaiting(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(Channel(), nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available > 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(1);
  }
}

void EndProcessAfter(unsigned seconds) {
  if (alarmTimer != nullptr) {
    DeleteTimerQueueTimer(nullptr, alarmTimer, nullptr);
    alarmTimer = nullptr;
  }
  if (seconds == 0) return;
  if (!CreateTimerQueueTimer(&alarmTimer, nullptr, EndNow, nullptr, seconds * 1000, 0, WT_EXECUTEONLYONCE))
    alarmTimer = nullptr;
}

}  // namespace qoxa::platform
