// A small worker for the Windows child-process tests: it enters the sandbox, answers "ready",
// then carries out one-letter requests from its parent and answers each with one byte, '1' when
// what it tried succeeded and '0' when it failed:
//   e  echo: reads four bytes and sends them back
//   m  tries to commit 256 MB
//   p  tries to start a process (itself, which would end at once)
//   h  reads a handle's value (8 bytes) and tells whether that handle is open in this process
//   t  spins on the processor until it is ended
//   a  sets its alarm to one second, then sleeps until it is ended
//   x  exits with status 7
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/WorkerProcess.h"

namespace {

using namespace qoxa::platform;

bool Answer(bool succeeded) {
  const char byte = succeeded ? '1' : '0';
  return WriteToParent(&byte, 1);
}

bool StartsAProcess() {
  wchar_t self[MAX_PATH];
  if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return false;
  std::wstring commandLine = std::wstring(L"\"") + self + L"\" --exit";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wcscmp(argv[1], L"--exit") == 0) return 0;
  CloseInheritedFiles(true);
  if (!EnterSandbox()) return 2;
  if (!WriteToParent("ready", 5)) return 3;
  for (char request = 0; ReadFromParent(&request, 1);) {
    switch (request) {
      case 'e': {
        char bytes[4];
        if (!ReadFromParent(bytes, 4) || !WriteToParent(bytes, 4)) return 4;
        break;
      }
      case 'm': {
        void* memory = VirtualAlloc(nullptr, 256u << 20, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        Answer(memory != nullptr);
        if (memory != nullptr) VirtualFree(memory, 0, MEM_RELEASE);
        break;
      }
      case 'p': Answer(StartsAProcess()); break;
      case 'h': {
        uint64_t value = 0;
        if (!ReadFromParent(&value, sizeof value)) return 4;
        DWORD flags = 0;
        Answer(GetHandleInformation(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)), &flags) != 0);
        break;
      }
      case 't': {
        std::atomic<uint64_t> spins{0};
        for (;;) spins.fetch_add(1, std::memory_order_relaxed);
      }
      case 'a':
        EndProcessAfter(1);
        Sleep(INFINITE);
        return 5;
      case 'x': return 7;
      default: return 6;
    }
  }
  return 0;
}
