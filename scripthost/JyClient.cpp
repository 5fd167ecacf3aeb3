#include "scripthost/JyClient.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>

#include "platform/ChildProcess.h"
#include "platform/WorkProgress.h"
#include "scripthost/protocol/JyProtocol.h"

namespace qoxa::script {
namespace {

using Clock = std::chrono::steady_clock;
using protocol::Header;
using protocol::HeaderBytes;
using protocol::Kind;
using protocol::Status;

constexpr const char* kWorkerName = "qoxa-jy-worker";

#if defined(QOXA_JY_WORKER_BUILD_PATH)
constexpr bool kWorkerBuilt = true;
#else
// A build without the jy engine (its script engine is not at hand on every system): every request
// answers Unavailable and no program is looked for.
constexpr bool kWorkerBuilt = false;
#define QOXA_JY_WORKER_BUILD_PATH ""
#define QOXA_JY_WORKER_FROM_PROGRAM_FOLDER "."
#endif
// How long a worker may take to start its engine (generous: a loaded machine, a sanitizer build).
constexpr auto kStartTime = std::chrono::seconds(20);
// How long a worker that has ended its answers may take to be gone.
constexpr auto kEndTime = std::chrono::seconds(1);
// A worker that ended unasked with its address space this close to its limit ran out of memory
// (the engine ends itself on some allocations it cannot refuse gracefully): at least this much,
// or an eighth of the document's room.
constexpr uint64_t kMemoryMargin = uint64_t{64} << 20;

std::mutex& LimitsMutex() {
  static std::mutex mutex;
  return mutex;
}
JyLimits& Limits() {
  static JyLimits limits;
  return limits;
}

Clock::duration TimeLimitFor(const JyLimits& limits, uint64_t textBytes) {
  const double megabytes = static_cast<double>(textBytes) / (1024.0 * 1024.0);
  return limits.baseTime + std::chrono::milliseconds(
                               static_cast<int64_t>(megabytes * static_cast<double>(limits.timePerMegabyte.count())));
}

void ReportMissingWorker() {
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true)) {
    std::fprintf(stderr, "qoxa-json: the jy engine's program %s was not found; jy lookups fail\n", kWorkerName);
  }
}

}  // namespace

JyLimits GetJyLimits() {
  std::lock_guard<std::mutex> lock(LimitsMutex());
  return Limits();
}

void SetJyLimits(const JyLimits& limits) {
  std::lock_guard<std::mutex> lock(LimitsMutex());
  Limits() = limits;
}

JyClient::JyClient(std::string name) : name_(std::move(name)) {}

JyClient::~JyClient() = default;  // the worker holds nothing worth waiting for: it is killed

std::string JyClient::WorkerProgram() {
  if (const char* named = std::getenv("QOXA_JY_WORKER"); named != nullptr && *named != '\0') {
    return platform::IsExecutableFile(named) ? std::string(named) : std::string();
  }
  const std::string folder = platform::RunningExecutableFolder();
  if (!folder.empty()) {
    for (const std::string& candidate :
         {folder + "/" + kWorkerName, folder + "/" + QOXA_JY_WORKER_FROM_PROGRAM_FOLDER + "/" + kWorkerName}) {
      if (platform::IsExecutableFile(candidate)) return candidate;
    }
  }
  // A program run from the build tree (the window, the command-line tool, a test) uses the
  // worker built with it.
  return platform::IsExecutableFile(QOXA_JY_WORKER_BUILD_PATH) ? std::string(QOXA_JY_WORKER_BUILD_PATH) : std::string();
}

bool JyClient::StartWorker() {
  if (worker_) return true;
  const std::string program = WorkerProgram();
  if (program.empty()) {
    ReportMissingWorker();
    return false;
  }
  std::unique_ptr<platform::ChildProcess> worker = platform::ChildProcess::Start(program);
  if (!worker) return false;
  Header ready{};
  if (worker->Receive(&ready, sizeof ready, Clock::now() + kStartTime) != platform::Transfer::Done ||
      ready.kind != Kind::Ready || ready.size != 0) {
    return false;  // the worker is killed with its object
  }
  worker_ = std::move(worker);
  workerHasParsed_ = false;
  pendingAnswers_ = 0;
  return true;
}

void JyClient::Release() {
  holdsDocument_ = false;
  documentBytes_ = 0;
  if (!worker_ || !workerHasParsed_) return;
  const std::string message = HeaderBytes(Kind::Release, 0, 0);
  if (worker_->Send(message.data(), message.size(), Clock::now() + GetJyLimits().baseTime) !=
      platform::Transfer::Done) {
    Stopped(JyStatus::WorkerLost);
    return;
  }
  // A value still being written in parts stops at the request; its answer comes first.
  if (DropPendingParts() != JyStatus::Answered) return;
  workerHasParsed_ = false;
  ++pendingAnswers_;
}

bool JyClient::DrainPendingAnswers() {
  const auto deadline = Clock::now() + GetJyLimits().baseTime;
  while (pendingAnswers_ > 0) {
    Header answer{};
    if (worker_->Receive(&answer, sizeof answer, deadline) != platform::Transfer::Done || answer.kind != Kind::Answer ||
        answer.size != 0) {
      return false;
    }
    --pendingAnswers_;
  }
  return true;
}

JyReply JyClient::Parse(std::string_view text, const platform::ProgressStep* step) {
  holdsDocument_ = false;
  // The last document goes first, so that the memory limit counts from an empty engine.
  if (worker_ && workerHasParsed_) Release();
  if (worker_ && !DrainPendingAnswers()) worker_.reset();
  documentBytes_ = text.size();  // after Release, which forgets the size of the last one
  if (!kWorkerBuilt) {
    JyReply unavailable;
    unavailable.status = JyStatus::Unavailable;
    return unavailable;
  }
  if (!StartWorker()) return JyReply{};

  const JyLimits limits = GetJyLimits();
  const auto timeLimit = TimeLimitFor(limits, text.size());
  memoryRoom_ = limits.baseMemoryBytes + limits.memoryBytesPerTextByte * text.size();
  // The room counts from what the worker holds now. A system that cannot tell the worker's
  // address space leaves only the engine's own heap cap.
  const uint64_t addressSpace = worker_->AddressSpaceBytes();
  addressSpaceLimit_ = addressSpace != 0 && worker_->LimitAddressSpace(addressSpace + memoryRoom_)
                           ? addressSpace + memoryRoom_
                           : UINT64_MAX;

  protocol::ParseRequest request{};
  request.heapCapBytes = memoryRoom_;
  request.timeLimitMs = static_cast<uint32_t>(
      std::min<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(timeLimit).count(), INT32_MAX));
  request.nameBytes = static_cast<uint32_t>(name_.size());
  std::string message = HeaderBytes(Kind::Parse, 0, sizeof request + name_.size() + text.size());
  message.append(reinterpret_cast<const char*>(&request), sizeof request);
  message.append(name_);
  workerHasParsed_ = true;
  JyReply reply = Exchange(message, text, Clock::now() + timeLimit, step);
  if (reply.status != JyStatus::Answered) return reply;
  holdsDocument_ = true;
  if (step != nullptr) step->Report(1, 1);
  return reply;
}

JyReply JyClient::GetValue(std::string_view path, bool asJson) {
  if (!worker_ || !holdsDocument_) return JyReply{JyStatus::Answered, false, {}};
  const std::string message = HeaderBytes(Kind::GetValue, asJson ? protocol::kAsJson : 0, path.size());
  return Exchange(message, path, Clock::now() + TimeLimitFor(GetJyLimits(), documentBytes_));
}

JyReply JyClient::GetJsonInParts(std::string_view path, const platform::ProgressStep* step) {
  if (!worker_ || !holdsDocument_) return JyReply{JyStatus::Answered, false, {}};
  const std::string message = HeaderBytes(Kind::GetValue, protocol::kAsJson | protocol::kInParts, path.size());
  return Exchange(message, path, Clock::now() + TimeLimitFor(GetJyLimits(), documentBytes_), step, true);
}

JyPartStep JyClient::ReadPart(std::string& out, size_t bytes, std::chrono::milliseconds wait, JyStatus& status) {
  if (!partsPending_ || !worker_) {
    status = JyStatus::WorkerLost;
    return JyPartStep::Stopped;
  }
  const Clock::time_point waitUntil = std::min(Clock::now() + wait, partsDeadline_);
  const size_t start = out.size();
  status = JyStatus::Answered;
  while (out.size() - start < bytes) {
    if (!worker_->WaitReadable(out.size() == start ? waitUntil : Clock::now())) {
      if (Clock::now() < partsDeadline_) break;
      status = Stopped(JyStatus::TimeLimit).status;
      return JyPartStep::Stopped;
    }
    if (const JyPartStep step = TakePart(out, status); step != JyPartStep::More) return step;
  }
  return JyPartStep::More;
}

// The parts left of a request in parts are read to its answer and dropped, so that the next
// request reads its own answer.
JyStatus JyClient::DropPendingParts() {
  JyStatus status = JyStatus::Answered;
  std::string dropped;
  while (partsPending_) {
    dropped.clear();
    if (TakePart(dropped, status) == JyPartStep::Stopped) return status;
  }
  return JyStatus::Answered;
}

// Reads the next message of a request in parts: a part is appended to `out`; the answer appends
// the rest, or replaces `out` with the text sent afresh. An answer Overtaken (the request that
// overtook it is being sent) ends the parts too; the worker still holds its document.
JyPartStep JyClient::TakePart(std::string& out, JyStatus& status) {
  Header header{};
  std::string payload;
  status = ReceiveMessage(header, payload, partsDeadline_);
  if (status != JyStatus::Answered) return JyPartStep::Stopped;
  if (header.kind == Kind::Part) {
    out += payload;
    return JyPartStep::More;
  }
  partsPending_ = false;
  switch (static_cast<Status>(header.flags)) {
    case Status::Done:
    case Status::Overtaken: out += payload; return JyPartStep::Last;
    case Status::DoneAfresh: out = std::move(payload); return JyPartStep::Afresh;
    case Status::OutOfMemory: status = Stopped(JyStatus::MemoryLimit).status; return JyPartStep::Stopped;
    default: status = Stopped(JyStatus::WorkerLost).status; return JyPartStep::Stopped;
  }
}

JyStatus JyClient::ReceiveMessage(Header& header, std::string& payload, Clock::time_point deadline,
                                  const platform::ProgressStep* step) {
  platform::Transfer transfer = worker_->Receive(&header, sizeof header, deadline, step);
  if (transfer == platform::Transfer::Done) {
    // The worker is no more trusted than the text it ran: a message that cannot be one ends it.
    if (!protocol::IsWorkerMessage(header, memoryRoom_ + (uint64_t{1} << 20))) {
      return Stopped(JyStatus::WorkerLost).status;
    }
    try {
      payload.resize(header.size);
    } catch (const std::exception&) {
      return Stopped(JyStatus::MemoryLimit).status;
    }
    transfer = worker_->Receive(payload.data(), payload.size(), deadline, step);
  }
  if (transfer == platform::Transfer::Done) return JyStatus::Answered;
  return Stopped(FailureOf(transfer)).status;
}

JyStatus JyClient::FailureOf(platform::Transfer transfer) {
  switch (transfer) {
    case platform::Transfer::TimedOut: return JyStatus::TimeLimit;
    case platform::Transfer::Cancelled: return JyStatus::Cancelled;
    default: return WhyTheWorkerEnded();
  }
}

JyReply JyClient::Exchange(std::string_view message, std::string_view body, Clock::time_point deadline,
                           const platform::ProgressStep* step, bool inParts) {
  // A value still being written in parts is overtaken by a small request: sent at once, it stops
  // the writing, whose answer comes before its own. A big one waits until the writing is done.
  constexpr size_t kSmallRequestBytes = size_t{64} << 10;
  const bool overtakes = partsPending_ && message.size() + body.size() <= kSmallRequestBytes;
  const auto dropParts = [&] {
    JyReply reply;
    reply.status = DropPendingParts();
    return reply;
  };
  if (!overtakes) {
    if (JyReply dropped = dropParts(); dropped.status != JyStatus::Answered) return dropped;
  }
  platform::ChildProcess& worker = *worker_;
  worker.ResetPeak();
  // Sending the body is the first tenth of a request's progress; the rest is the worker's, which
  // tells nothing until it answers.
  constexpr double kSentShare = 0.1;
  platform::ProgressStep heading, sending;
  if (step != nullptr) {
    heading = step->Part(0, 0);
    sending = step->Part(0, kSentShare);
  }
  platform::Transfer transfer =
      worker.Send(message.data(), message.size(), deadline, step != nullptr ? &heading : nullptr);
  if (transfer == platform::Transfer::Done)
    transfer = worker.Send(body.data(), body.size(), deadline, step != nullptr ? &sending : nullptr);
  if (transfer != platform::Transfer::Done) return Stopped(FailureOf(transfer));
  if (step != nullptr) sending.Report(1, 1);
  if (overtakes) {
    if (JyReply dropped = dropParts(); dropped.status != JyStatus::Answered) return dropped;
  }
  Header answer{};
  JyReply reply;
  reply.status = ReceiveMessage(answer, reply.text, deadline, step);
  if (reply.status != JyStatus::Answered) {
    reply.text.clear();
    return reply;
  }
  if (answer.kind == Kind::Part) {
    if (!inParts) return Stopped(JyStatus::WorkerLost);
    reply.more = true;
    reply.hasValue = true;
    partsPending_ = true;
    partsDeadline_ = deadline;
    ++partsRequest_;
    return reply;
  }
  switch (static_cast<Status>(answer.flags)) {
    case Status::Done:
    case Status::DoneAfresh: reply.hasValue = true; break;
    case Status::Failed: break;
    case Status::OutOfMemory: return Stopped(JyStatus::MemoryLimit);
    default: return Stopped(JyStatus::WorkerLost);
  }
  return reply;
}

JyReply JyClient::Stopped(JyStatus status) {
  // A worker that was stopped holds nothing usable: it goes, and the next Parse starts another.
  worker_.reset();
  holdsDocument_ = false;
  partsPending_ = false;
  JyReply reply;
  reply.status = status;
  return reply;
}

JyStatus JyClient::WhyTheWorkerEnded() {
  const platform::ChildEnd end = worker_->Reap(Clock::now() + kEndTime);
  if (end == platform::ChildEnd::OutOfTime) return JyStatus::TimeLimit;
  if (end == platform::ChildEnd::Killed) return JyStatus::MemoryLimit;
  const uint64_t margin = std::max(kMemoryMargin, memoryRoom_ / 8);
  if (worker_->PeakAddressSpaceBytes() + margin >= addressSpaceLimit_) return JyStatus::MemoryLimit;
  return JyStatus::WorkerLost;
}

}  // namespace qoxa::script
