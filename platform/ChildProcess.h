#pragma once
// A helper program run as a child process that talks to this process over one two-way channel.
//
// The parent's side of the operating-system calls: starting the program, sending and receiving
// bytes with a deadline, watching and limiting the child's address space, and ending it. Every
// call blocks only the calling thread; an object is used by one thread at a time.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qoxa::platform {

class ProgressStep;

using Deadline = std::chrono::steady_clock::time_point;

// How a child process ended.
enum class ChildEnd {
  KilledByParent,  // Kill() ended it
  Exited,          // it ended by itself with an exit status
  OutOfTime,       // it passed a time limit of its own (an alarm or a processor-time limit)
  Killed,          // an outside kill it could not refuse (such as the system's out-of-memory killer)
  Crashed,         // a fault of its own (invalid access, abort) or another signal
  Unknown,         // its end could not be learnt
};

// Cancelled: the step of the transfer asked to stop; the channel may then be left in the middle of
// a message, so the caller ends the child.
enum class Transfer { Done, TimedOut, Closed, Cancelled };

class ChildProcess {
 public:
  // Starts `executable` without arguments. The child's standard input is its end of the channel
  // (it may read and write it); it inherits this process's standard output and error and closes
  // whatever it does not want. Null when the program cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::string& executable);

  // Kills the child if it still runs, and reaps it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Sends or receives exactly `size` bytes. Closed: the child closed the channel or ended. With
  // `step`, a send reports the share of the bytes sent, and either one returns Cancelled within
  // a few milliseconds of the step being cancelled from another thread, even while it waits.
  Transfer Send(const void* bytes, size_t size, Deadline deadline, const ProgressStep* step = nullptr);
  Transfer Receive(void* bytes, size_t size, Deadline deadline, const ProgressStep* step = nullptr);
  // Waits until bytes can be received (or the channel closed) or `deadline` passes; false then.
  bool WaitReadable(Deadline deadline);

  // The child's address space in bytes now (0 when it cannot be read).
  uint64_t AddressSpaceBytes() const;
  // The largest address space seen while Send and Receive waited since the last ResetPeak.
  uint64_t PeakAddressSpaceBytes() const { return peakAddressSpace_; }
  void ResetPeak() { peakAddressSpace_ = 0; }
  // Caps the child's address space: an allocation that would pass `bytes` fails in the child.
  bool LimitAddressSpace(uint64_t bytes);
  // Caps the child's processor time: past `seconds` of it the system ends the child (OutOfTime).
  bool LimitProcessorTime(std::chrono::seconds seconds);

  // Ends the child at once and reaps it (KilledByParent unless it had ended before).
  ChildEnd Kill();
  // Waits until `deadline` for the child to end by itself, then kills it; reaps it.
  ChildEnd Reap(Deadline deadline);

 private:
  struct Handle;
  explicit ChildProcess(std::unique_ptr<Handle> handle);
  void SampleAddressSpace();

  std::unique_ptr<Handle> handle_;
  uint64_t peakAddressSpace_ = 0;
};

// The folder of the running program's executable ("" when unknown).
std::string RunningExecutableFolder();
// True when `path` names a file this process may execute.
bool IsExecutableFile(const std::string& path);

}  // namespace qoxa::platform
