// ProcessFigures on Windows: GetProcessTimes, the console check and CreateProcess.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <chrono>

#include "platform/ProcessFigures.h"
#include "platform/WindowsText.h"

namespace qoxa::platform {
namespace {

// FILETIME holds 100-nanosecond ticks in two 32-bit halves; 25,000,000 ticks come out as 2.5 s.
double Seconds(const FILETIME& time) {
  ULARGE_INTEGER ticks{};
  ticks.LowPart = time.dwLowDateTime;
  ticks.HighPart = time.dwHighDateTime;
  return static_cast<double>(ticks.QuadPart) / 1e7;  // 100-nanosecond ticks
}

double CpuSecondsOf(HANDLE process) {
  FILETIME created{}, ended{}, kernel{}, user{};
  // 0 when the times cannot be read.
  if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return 0;
  return Seconds(kernel) + Seconds(user);
}

// One argument quoted for the command line as the C runtime splits it again.
std::wstring Quoted(const std::wstring& argument) {
  // An argument with no space, tab or quote goes as it is; an empty one must be quoted as "" or
  // the runtime would drop it.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: there each is doubled and one more escapes the
    // quote, so a\"b becomes a\\\"b; elsewhere they are kept as they are.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // Backslashes at the end are doubled so they do not escape the closing quote: `my dir\` becomes
  // "my dir\\".
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

}  // namespace

double ProcessCpuSeconds() { return CpuSecondsOf(GetCurrentProcess()); }

// Windows does not add up the times of a process's finished children.
double FinishedChildrenCpuSeconds() { return 0; }
double FinishedChildrenPeakMemoryBytes() { return 0; }

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

ProgramFigures RunProgramMeasured(const std::vector<std::string>& args) {
  ProgramFigures figures;
  if (args.empty()) return figures;
  std::wstring commandLine;
  for (const std::string& arg : args) commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(WindowsFileName(arg));
  // The NUL handle must be inheritable, and CreateProcessW is told to inherit handles, for the
  // child to write to it.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE null =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // Standard input is passed on unchanged.
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = null;
  startup.hStdError = null;
  PROCESS_INFORMATION process{};
  const auto start = std::chrono::steady_clock::now();
  const bool started =
      CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) != 0;
  // The child holds its own inherited copy, so the parent's handle can go right after the start.
  if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
  if (!started) return figures;
  // Waits with no timeout; figures are read only once the process has ended.
  WaitForSingleObject(process.hProcess, INFINITE);
  figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figures.cpuSeconds = CpuSecondsOf(process.hProcess);
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(process.hProcess, &counters, sizeof counters))
    figures.peakMemoryBytes = static_cast<double>(counters.PeakWorkingSetSize);
  DWORD code = 0;
  // exitCode stays -1 when the code cannot be read.
  if (GetExitCodeProcess(process.hProcess, &code)) figures.exitCode = static_cast<int>(code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return figures;
}

}  // namespace qoxa::platform
