#include "scripthost/worker/JyWorker.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "platform/Gb18030Tables.h"
#include "platform/HeapReuse.h"
#include "platform/WorkerProcess.h"
#include "scripthost/protocol/JyProtocol.h"
#include "scripthost/worker/JyJson.h"
#include "scripthost/worker/ScriptContext.h"

namespace qoxa::script {
namespace {

using protocol::Header;
using protocol::Kind;
using protocol::Status;

// Sanitizer builds keep standard error for their reports.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepStandardError = true;
#else
constexpr bool kKeepStandardError = false;
#endif

// Seconds the worker grants itself beyond a request's time limit before its alarm ends it (the
// program normally stops it at the limit itself).
constexpr unsigned kAlarmMarginSeconds = 2;

// Characters of a value's JSON text sent as its first part: more than a window shows at once.
constexpr size_t kFirstPartChars = size_t{64} << 10;

bool Send(Kind kind, Status status, std::string_view text) {
  const Header header{kind, static_cast<uint32_t>(status), text.size()};
  return platform::WriteToParent(&header, sizeof header) && platform::WriteToParent(text.data(), text.size());
}

bool Answer(Status status, std::string_view text = {}) { return Send(Kind::Answer, status, text); }

// While a value is handed out in parts, a thread watches the channel: a request arriving means the
// program has moved on (another item was clicked), and the engine is asked to stop writing.
class StopWhenOvertaken {
 public:
  explicit StopWhenOvertaken(detail::ScriptContext& context)
      : watcher_([this, &context] {
          constexpr auto kCheckInterval = std::chrono::milliseconds(20);
          while (!done_.load()) {
            if (platform::ParentMessageWaiting(kCheckInterval)) {
              context.RequestStop();
              return;
            }
          }
        }) {}
  ~StopWhenOvertaken() {
    done_.store(true);
    watcher_.join();
  }
  StopWhenOvertaken(const StopWhenOvertaken&) = delete;
  StopWhenOvertaken& operator=(const StopWhenOvertaken&) = delete;

 private:
  std::atomic<bool> done_{false};
  std::thread watcher_;
};

class Worker {
 public:
  explicit Worker(detail::ScriptContext& context) : context_(context) {}

  // Answers one request; false when the channel failed.
  bool Serve(const Header& header, std::string_view payload) {
    platform::EndProcessAfter(alarmSeconds_);
    context_.TakeOutOfMemory();
    Status status = Status::Done;
    std::string text;
    try {
      switch (header.kind) {
        case Kind::Release:
          document_.reset();
          context_.CollectGarbage();
          break;
        case Kind::Parse: status = Parse(payload); break;
        case Kind::GetValue:
          if (!document_) break;
          if ((header.flags & protocol::kAsJson) != 0 && (header.flags & protocol::kInParts) != 0) {
            status = GetJsonInParts(payload, text);
          } else {
            text = document_->GetValue(payload, (header.flags & protocol::kAsJson) != 0);
          }
          break;
        default: return false;
      }
    } catch (const std::bad_alloc&) {
      status = Status::OutOfMemory;
    }
    if (context_.TakeOutOfMemory()) status = Status::OutOfMemory;
    if (status == Status::OutOfMemory) text.clear();
    const bool answered = Answer(status, text);
    platform::EndProcessAfter(0);
    return answered;
  }

 private:
  Status GetJsonInParts(std::string_view path, std::string& text) {
    std::optional<StopWhenOvertaken> watch;  // from the first part on
    JyJson::JsonParts parts = document_->GetJsonInParts(path, kFirstPartChars, [&](std::string_view part) {
      if (context_.StopRequested() || !Send(Kind::Part, Status::Done, part)) return false;
      if (!watch) watch.emplace(context_);
      return true;
    });
    watch.reset();
    if (context_.TakeStopRequest()) return Status::Overtaken;
    text = std::move(parts.rest);
    return parts.afresh ? Status::DoneAfresh : Status::Done;
  }

  Status Parse(std::string_view payload) {
    const std::optional<protocol::ParseMessage> message = protocol::ReadParseMessage(payload);
    if (!message) return Status::Failed;
    const protocol::ParseRequest& request = message->request;
    // Later lookups get the same backstop as the parse: both have the document's time limit.
    alarmSeconds_ = request.timeLimitMs / 1000 + 1 + kAlarmMarginSeconds;
    platform::EndProcessAfter(alarmSeconds_);
    document_.reset();
    context_.SetHeapCap(request.heapCapBytes);
    document_ = std::make_unique<JyJson>(std::string(message->name));
    return document_->Parse(message->text) ? Status::Done : Status::Failed;
  }

  detail::ScriptContext& context_;
  std::unique_ptr<JyJson> document_;
  unsigned alarmSeconds_ = 60;
};

}  // namespace

int RunJyWorker() {
  platform::CloseInheritedFiles(kKeepStandardError);
  // The engine's helper threads allocate too; the address-space limit counts every reservation.
  platform::UseOneHeapForAllThreads();
  // Everything that reads files is done before the sandbox closes them off: the code-page tables
  // come from the system's converter, the engine reads its thread's stack bounds.
  platform::Gb18030();
  const std::shared_ptr<detail::ScriptContext> context = detail::ScriptContext::ForThisThread();
  if (!context) return 3;
  if (!platform::EnterSandbox()) return 4;
  const Header ready{Kind::Ready, 0, 0};
  if (!platform::WriteToParent(&ready, sizeof ready)) return 0;

  Worker worker(*context);
  for (;;) {
    Header header{};
    if (!platform::ReadFromParent(&header, sizeof header)) return 0;  // the program closed the channel
    if (!protocol::IsProgramRequest(header)) return 0;
    std::string payload;
    try {
      payload.resize(header.size);
    } catch (const std::exception&) {
      Answer(Status::OutOfMemory);
      return 5;
    }
    if (!platform::ReadFromParent(payload.data(), payload.size())) return 0;
    if (!worker.Serve(header, payload)) return 0;
  }
}

}  // namespace qoxa::script
