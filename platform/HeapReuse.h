#pragma once
// Process-wide heap settings for a program that handles texts of hundreds of megabytes.

namespace qoxa::platform {

// Makes freed large blocks stay in the process for the next large allocation instead of going
// back to the system, where the system's heap gains from it (see HeapReuse.cpp: not glibc's).
// Call once at start-up, before the first large allocation.
void KeepFreedMemoryForReuse();

// Gives the memory that is free at the moment back to the system (after the user cleared
// everything, say), where the system's heap keeps it otherwise (see HeapReuse.cpp).
void ReturnFreedMemory();

// Makes every thread allocate from one heap. A process whose address space is capped would
// otherwise give up a reservation of tens of megabytes to each thread that allocates.
void UseOneHeapForAllThreads();

}  // namespace qoxa::platform
