// SystemInfo on Windows: GetSystemInfo, GlobalMemoryStatusEx, the thread's stack limits and the
// process's memory counters.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include "platform/SystemInfo.h"

namespace qoxa::platform {

size_t PageBytes() {
  static const size_t bytes = [] {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize > 0 ? static_cast<size_t>(info.dwPageSize) : size_t{4096};
  }();
  return bytes;
}

namespace {

bool MemoryStatus(MEMORYSTATUSEX& status) {
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) != 0;
}

PROCESS_MEMORY_COUNTERS Counters() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return PROCESS_MEMORY_COUNTERS{};
  return counters;
}

}  // namespace

unsigned long long PhysicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  return MemoryStatus(status) ? status.ullTotalPhys : 0;
}

unsigned long long AvailableMemoryBytes() {
  MEMORYSTATUSEX status{};
  if (MemoryStatus(status) && status.ullAvailPhys > 0) return status.ullAvailPhys;
  const unsigned long long physical = PhysicalMemoryBytes();
  return physical > 0 ? physical : ~0ULL;
}

// Windows sets no limit on a process's address space below its user-mode range: the room is the
// part of that range not yet reserved.
unsigned long long AddressSpaceBytes() {
  MEMORYSTATUSEX status{};
  return MemoryStatus(status) && status.ullTotalVirtual > status.ullAvailVirtual
             ? status.ullTotalVirtual - status.ullAvailVirtual
             : 0;
}

unsigned long long AddressSpaceRoomBytes() {
  MEMORYSTATUSEX status{};
  return MemoryStatus(status) ? status.ullAvailVirtual : ~0ULL;
}

size_t CurrentThreadStackBytes() {
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return high > low ? static_cast<size_t>(high - low) : 0;
}

unsigned long long ResidentMemoryBytes() { return Counters().WorkingSetSize; }
unsigned long long PeakResidentMemoryBytes() { return Counters().PeakWorkingSetSize; }

// Windows keeps the peak working set for the life of the process and offers no way to start it
// again: benchmarks that measure one step there read the peak of the whole run.
bool ResetPeakResidentMemory() { return false; }

}  // namespace qoxa::platform
