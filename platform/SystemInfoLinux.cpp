// SystemInfo on Linux: sysconf, /proc/meminfo, /proc/self/status, the address-space limit and the
// thread's attributes.
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/SystemInfo.h"

namespace qoxa::platform {

size_t PageBytes() {
  // Asked once, on the first call; 4096 when sysconf fails.
  static const size_t bytes = [] {
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<size_t>(size) : size_t{4096};
  }();
  return bytes;
}

unsigned long long PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  // For example 4,194,304 pages of 4096 bytes give 16 GiB.
  return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
}

unsigned long long AvailableMemoryBytes() {
  // MemAvailable is in kilobytes; when the line or the file is missing, physical memory stands in,
  // and failing that ~0ULL, meaning no limit.
  if (std::FILE* meminfo = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    unsigned long long kilobytes = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, meminfo) != nullptr) {
      // Only the line that starts with "MemAvailable:" matches; other lines fail the scan and
      // reading goes on.
      found = std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1;
    }
    std::fclose(meminfo);
    if (found) return kilobytes * 1024;
  }
  const unsigned long long physical = PhysicalMemoryBytes();
  return physical > 0 ? physical : ~0ULL;
}

size_t CurrentThreadStackBytes() {
  pthread_attr_t attr;
  // The attributes filled here must be destroyed once the call has succeeded.
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  size_t size = 0;
  if (pthread_attr_getstacksize(&attr, &size) != 0) size = 0;
  pthread_attr_destroy(&attr);
  return size;
}

namespace {

// A "Vm...:" field of /proc/self/status in bytes; 0 when it is missing.
unsigned long long StatusField(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  unsigned long long kilobytes = 0;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status) != nullptr) {
    // The name must be followed by ':' straight away, so a field whose name only begins with the
    // same letters is not taken.
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      // strtoull skips the spaces before the number and stops at " kB".
      kilobytes = std::strtoull(line + length + 1, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  // A missing field leaves 0, and 0 × 1024 = 0.
  return kilobytes * 1024;
}

}  // namespace

unsigned long long AddressSpaceBytes() { return StatusField("VmSize"); }

unsigned long long AddressSpaceRoomBytes() {
  rlimit limit{};
  // An unreadable or unlimited limit means no limit, the largest value.
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return ~0ULL;
  // Everything the process has mapped (reserved or not) counts against the limit.
  const unsigned long long mapped = AddressSpaceBytes();
  const auto cap = static_cast<unsigned long long>(limit.rlim_cur);
  // A limit of 8 GiB with 6 GiB mapped leaves 2 GiB; mapping already over the limit gives 0 rather
  // than wrapping around.
  return cap > mapped ? cap - mapped : 0ULL;
}

unsigned long long ResidentMemoryBytes() { return StatusField("VmRSS"); }
unsigned long long PeakResidentMemoryBytes() { return StatusField("VmHWM"); }

bool ResetPeakResidentMemory() {
  // Writing 5 to clear_refs sets the peak (VmHWM) back to the present resident size.
  std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
  // False when the file cannot be opened, for example where the kernel offers no clear_refs or
  // denies writing to it.
  if (refs == nullptr) return false;
  const bool written = std::fputs("5", refs) >= 0;
  // The write is buffered, so its error may show only at fclose; both results are checked.
  return std::fclose(refs) == 0 && written;
}

}  // namespace qoxa::platform
