#pragma once
// Facts about the machine and the calling thread that the program sizes its work by.
#include <cstddef>

namespace qoxa::platform {

// The size of a page of memory, in bytes.
size_t PageBytes();

// The machine's physical memory in bytes; 0 when the system does not tell.
unsigned long long PhysicalMemoryBytes();

// The most memory a text may take: what the system reports as available, else its physical
// memory, else no limit (the largest value).
unsigned long long AvailableMemoryBytes();

// The address space the process may still map below its address-space limit, in bytes; the
// largest value when it has no limit.
unsigned long long AddressSpaceRoomBytes();
// The address space the process has mapped now, in bytes (0 when the system does not tell).
unsigned long long AddressSpaceBytes();

// The size of the calling thread's stack in bytes; 0 when the system does not tell.
size_t CurrentThreadStackBytes();

// The process's resident memory now and at its peak, in bytes (0 when the system does not
// tell), and a new peak started from the present size (for benchmarks that measure one step;
// false where the system keeps one peak for the whole life of the process, as Windows does).
unsigned long long ResidentMemoryBytes();
unsigned long long PeakResidentMemoryBytes();
bool ResetPeakResidentMemory();

}  // namespace qoxa::platform
