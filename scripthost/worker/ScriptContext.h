#pragma once
// The JavaScript engine behind JyJson: initialised once per process, one context per thread.
//
// A context has the engine's own promise job queue (queued jobs run after each evaluation, see
// JyJson), a heap cap and a native stack quota. It has no clock of its own: time and the
// process's memory are limited from outside, by the worker process's parent and the system.
#include <atomic>
#include <cstdint>
#include <memory>

struct JSContext;

namespace qoxa::script::detail {

class ScriptContext {
 public:
  // The context of the calling thread, created at first use; null when the engine cannot start.
  static std::shared_ptr<ScriptContext> ForThisThread();

  ~ScriptContext();
  ScriptContext(const ScriptContext&) = delete;
  ScriptContext& operator=(const ScriptContext&) = delete;

  JSContext* cx() const { return cx_; }

  // The most the engine's garbage-collected heap may take; an evaluation that needs more fails
  // with an out-of-memory error.
  void SetHeapCap(uint64_t bytes);

  // True when the engine ran out of memory (its cap, or an allocation the system refused) since
  // the last call; the flag is cleared.
  bool TakeOutOfMemory();

  // A full collection that also gives the freed memory back to the system.
  void CollectGarbage();

  // Asks the running script to stop, from any thread: the engine ends it at its next check (its
  // loops and its JSON writer check often) with an error no script can catch. The request holds
  // until TakeStopRequest withdraws it.
  void RequestStop();
  bool StopRequested() const { return stopRequested_.load(); }
  // True when a stop was asked since the last call; the request is withdrawn.
  bool TakeStopRequest() { return stopRequested_.exchange(false); }

 private:
  explicit ScriptContext(JSContext* cx);
  static void OnOutOfMemory(JSContext* cx, void* self);
  static bool OnInterrupt(JSContext* cx);

  JSContext* cx_;
  bool outOfMemory_ = false;
  std::atomic<bool> stopRequested_{false};
};

}  // namespace qoxa::script::detail
