#pragma once
// The JavaScript engine behind JyJson: initialised once per process, one context per thread.
//
// A context has the engine's own promise job queue (queued jobs run after each evaluation, see
// JyJson), a heap cap and a native stack quota. It has no clock of its own: time and the
// process's memory are limited from outside, by the worker process's parent and the system.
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

 private:
  explicit ScriptContext(JSContext* cx);
  static void OnOutOfMemory(JSContext* cx, void* self);

  JSContext* cx_;
  bool outOfMemory_ = false;
};

}  // namespace qoxa::script::detail
