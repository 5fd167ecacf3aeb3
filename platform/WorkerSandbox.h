#pragma once
// The restrictions a worker process puts on itself before it reads any untrusted input, so that
// what runs inside it can reach nothing outside: no files but its channel, no new processes, no
// network, no changes to its own limits, no core files. Threads may still be started.
//
// A worker calls CloseInheritedFiles first thing, starts what it needs (which may open files
// and start threads), then EnterSandbox, which holds for every thread of the process from then on.

namespace qoxa::platform {

// Closes every file descriptor except the channel (standard input) and, when `keepStandardError`
// is set, standard error.
void CloseInheritedFiles(bool keepStandardError);

// Applies the limits and the system-call filter. False when they could not be applied: the
// caller must then not go on.
bool EnterSandbox();

}  // namespace qoxa::platform
