#include "scripthost/worker/ScriptContext.h"

#include <js/Context.h>
#include <js/ContextOptions.h>
#include <js/GCAPI.h>
#include <js/Initialization.h>
#include <js/MemoryCallbacks.h>
#include <js/Realm.h>
#include <jsapi.h>
#include <jsfriendapi.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "platform/SystemInfo.h"

namespace qoxa::script::detail {
namespace {

// The heap cap of a new context; the worker sets the one of each document before parsing it.
constexpr uint64_t kDefaultHeapCap = uint64_t{1} << 30;

// JS_Init once per process. JS_ShutDown runs at exit only when no context is left, since a
// context must never outlive it (a context still held on another thread keeps it from running).
class Engine {
 public:
  static Engine& Instance() {
    static Engine engine;
    return engine;
  }
  bool ok() const { return ok_; }
  // Context creation is serialised: the engine wants the first one made single-threaded.
  std::mutex& creationMutex() { return creationMutex_; }
  void ContextCreated() { ++liveContexts_; }
  void ContextDestroyed() { --liveContexts_; }

  ~Engine() {
    if (ok_ && liveContexts_.load() == 0) JS_ShutDown();
  }

 private:
  Engine() : ok_(JS_Init()) {}
  bool ok_;
  std::mutex creationMutex_;
  std::atomic<int> liveContexts_{0};
};

// Room left for the engine's own stack checks: the thread's stack less a margin for the
// native frames between two checks (ours included).
size_t StackQuotaForThisThread() {
  size_t stackSize = platform::CurrentThreadStackBytes();
  if (stackSize == 0) stackSize = 8u << 20;  // the usual default, when the system does not tell
  constexpr size_t kMargin = 256u << 10;
  return stackSize > 2 * kMargin ? stackSize - kMargin : stackSize / 2;
}

// Where the engine runs a promise job's failure report: inside the job's global, and the error
// goes nowhere (nothing is reported, as with every other script error).
struct QuietEnvironment : js::ScriptEnvironmentPreparer {
  JSContext* cx = nullptr;
  void invoke(JS::HandleObject global, Closure& closure) override {
    JSAutoRealm realm(cx, global);
    if (!closure(cx)) JS_ClearPendingException(cx);
  }
};

}  // namespace

std::shared_ptr<ScriptContext> ScriptContext::ForThisThread() {
  thread_local std::shared_ptr<ScriptContext> context;
  if (context) return context;
  Engine& engine = Engine::Instance();
  if (!engine.ok()) return nullptr;
  std::lock_guard<std::mutex> lock(engine.creationMutex());
  JSContext* cx = JS_NewContext(static_cast<uint32_t>(kDefaultHeapCap));
  if (!cx) return nullptr;
  JS_SetNativeStackQuota(cx, StackQuotaForThisThread());
  // Promise jobs need a queue (without one the first job ends the process). The engine's own
  // must be chosen before its self-hosted code starts.
  if (!js::UseInternalJobQueues(cx) || !JS::InitSelfHostedCode(cx)) {
    JS_DestroyContext(cx);
    return nullptr;
  }
  // WebAssembly is not needed for JSON, and its memories reserve address space by gigabytes.
  JS::ContextOptionsRef(cx).setWasm(false).setAsmJS(false);
  thread_local QuietEnvironment environment;
  environment.cx = cx;
  js::SetScriptEnvironmentPreparer(cx, &environment);
  engine.ContextCreated();
  context.reset(new ScriptContext(cx));
  return context;
}

ScriptContext::ScriptContext(JSContext* cx) : cx_(cx) {
  JS::SetOutOfMemoryCallback(cx_, &ScriptContext::OnOutOfMemory, this);
  JS_SetContextPrivate(cx_, this);
  JS_AddInterruptCallback(cx_, &ScriptContext::OnInterrupt);
}

// Answering false ends the running script; an interrupt asked for before a stop was withdrawn
// lets the script go on.
bool ScriptContext::OnInterrupt(JSContext* cx) {
  return !static_cast<ScriptContext*>(JS_GetContextPrivate(cx))->StopRequested();
}

void ScriptContext::RequestStop() {
  stopRequested_.store(true);
  JS_RequestInterruptCallback(cx_);
}

ScriptContext::~ScriptContext() {
  JS_DestroyContext(cx_);
  Engine::Instance().ContextDestroyed();
}

void ScriptContext::OnOutOfMemory(JSContext*, void* self) { static_cast<ScriptContext*>(self)->outOfMemory_ = true; }

void ScriptContext::SetHeapCap(uint64_t bytes) {
  // The engine takes its cap as a 32-bit count of bytes.
  JS_SetGCParameter(cx_, JSGC_MAX_BYTES, static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX)));
}

bool ScriptContext::TakeOutOfMemory() { return std::exchange(outOfMemory_, false); }

void ScriptContext::CollectGarbage() {
  JS::PrepareForFullGC(cx_);
  JS::NonIncrementalGC(cx_, JS::GCOptions::Shrink, JS::GCReason::API);
}

}  // namespace qoxa::script::detail
