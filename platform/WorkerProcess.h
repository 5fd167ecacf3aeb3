#pragma once
// The operating-system side of a worker process started by ChildProcess: its channel to the
// parent (its standard input), an alarm that ends it, and the sandbox it puts itself in before it
// reads any untrusted input, so that what runs inside it can reach nothing outside: no files but
// its channel, no new processes, no network, no changes to its own limits, no core files.
// Threads may still be started.
//
// A worker calls CloseInheritedFiles first thing, starts what it needs (which may open files
// and start threads), then EnterSandbox, which holds for every thread of the process from then on.
#include <chrono>
#include <cstddef>

namespace qoxa::platform {

// Closes every file descriptor except the channel and, when `keepStandardError` is set,
// standard error.
void CloseInheritedFiles(bool keepStandardError);

// Applies the limits and the system-call filter. False when they could not be applied: the
// caller must then not go on.
bool EnterSandbox();

// Reads or writes exactly `size` bytes of the channel; false when the parent closed it.
bool ReadFromParent(void* bytes, size_t size);
bool WriteToParent(const void* bytes, size_t size);
// Waits up to `wait` for bytes from the parent (without reading them); true when some arrived.
bool ParentMessageWaiting(std::chrono::milliseconds wait);

// Ends the process once `seconds` have passed, whatever it is doing then; 0 cancels.
void EndProcessAfter(unsigned seconds);

}  // namespace qoxa::platform
