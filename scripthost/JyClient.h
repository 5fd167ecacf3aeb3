#pragma once
// The program's side of the jy engine. The engine (scripthost/worker/JyJson.h) runs in a worker
// process of its own (scripthost/worker/JyWorker.h); a JyClient starts one, sends it the text to
// parse and the paths to look up, and keeps it and its parsed document alive between requests.
//
// Every request is held by limits that do not depend on the engine: a time limit (the client
// kills the worker when it passes) and an address-space limit on the worker (the system refuses
// it more memory). A worker that passes a limit, crashes or is killed is replaced by a fresh
// one at the next Parse; until then the client holds no document.
//
// A client may be used from any thread, by one thread at a time. Texts are GB18030 bytes.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qoxa::platform {
class ChildProcess;
class ProgressStep;
enum class Transfer;
}  // namespace qoxa::platform

namespace qoxa::script {

namespace protocol {
struct Header;
}

// The limits of every request, for the size of the document's text. Process-wide; tests
// shorten them.
struct JyLimits {
  std::chrono::milliseconds baseTime{3000};
  std::chrono::milliseconds timePerMegabyte{500};
  uint64_t baseMemoryBytes = uint64_t{1} << 30;
  uint64_t memoryBytesPerTextByte = 16;
};
JyLimits GetJyLimits();
void SetJyLimits(const JyLimits& limits);

enum class JyStatus {
  Answered,     // the engine answered (a script error included)
  TimeLimit,    // stopped at the time limit
  MemoryLimit,  // stopped at the memory limit
  WorkerLost,   // the worker could not be started, or ended for another reason
  Cancelled,    // stopped because the request's step was cancelled
  Unavailable,  // this build has no jy engine
};

struct JyReply {
  JyStatus status = JyStatus::WorkerLost;
  bool hasValue = false;  // Parse: the text evaluated to a value other than null and undefined
  std::string text;       // GetValue: the value's text; empty also when the path gives an error
  bool more = false;      // GetJsonInParts: `text` is the first part; ReadPart gives the rest
};

// What ReadPart gave.
enum class JyPartStep {
  More,     // what arrived was appended; more follows
  Last,     // the rest was appended: the text is complete
  Afresh,   // the text came anew: it replaced what `out` held, and is complete
  Stopped,  // the request was stopped (the status says why): the parts are not the value
};

class JyClient {
 public:
  // `name` is the script variable that holds the document; node selection uses "da".
  explicit JyClient(std::string name = "da");
  // Ends the worker.
  ~JyClient();
  JyClient(const JyClient&) = delete;
  JyClient& operator=(const JyClient&) = delete;

  // Parses the text in a fresh script global of the worker (starting a worker when none runs).
  // With `step`, the parse reports its progress in two steps (the text sent, the parse done) and
  // a cancel of the step, from any thread, stops it within a few milliseconds: the worker is
  // killed at once (its memory goes with it) and the reply is Cancelled; the next Parse starts a
  // fresh worker.
  JyReply Parse(std::string_view text, const platform::ProgressStep* step = nullptr);
  // The value at `path` in the document of the last Parse (with `asJson` its JSON text, else its
  // plain text). Without a document: an empty text.
  JyReply GetValue(std::string_view path, bool asJson);
  // GetValue(path, true) for a value that may be big: the worker sends a big container's text in
  // parts, the first of them (a screenful and more) before the engine has written the rest. The
  // reply then holds the first part with `more` set, and ReadPart gives the rest. Any other
  // request reads what is left of the parts first and drops it. With `step`, a cancel of the
  // step, from any thread, stops the request as it stops a Parse: the worker is killed and the
  // reply is Cancelled.
  JyReply GetJsonInParts(std::string_view path, const platform::ProgressStep* step = nullptr);
  // Appends to `out` the parts that arrive within `wait` (up to about `bytes`; waiting longer
  // only for a part already arriving). Stopped also when no parts are pending.
  JyPartStep ReadPart(std::string& out, size_t bytes, std::chrono::milliseconds wait, JyStatus& status);
  bool PartsPending() const { return partsPending_; }
  // Counts the requests in parts: tells the parts of one request from those of a later one.
  uint64_t PartsRequest() const { return partsRequest_; }
  // Expires when the client is destroyed: for holders of a reference that may outlive it.
  std::weak_ptr<const void> Lifetime() const { return lifetime_; }

  // True after a Parse that was answered, until a request is stopped or Release is called.
  bool HoldsDocument() const { return holdsDocument_; }
  // Lets the worker drop its document and the memory it took; the worker stays for the next
  // Parse. Does not wait for the worker.
  void Release();

  // Starts the worker if none runs and waits until it is ready; false when it cannot start.
  bool StartWorker();
  // Where the worker program is looked for, in this order: the file named by the environment
  // variable QOXA_JY_WORKER; qoxa-jy-worker next to the running program; in
  // ../libexec/qoxa-json/ relative to the program's folder (the installed layout); the build
  // tree's copy. "" when none exists.
  static std::string WorkerProgram();

 private:
  JyReply Exchange(std::string_view message, std::string_view body, std::chrono::steady_clock::time_point deadline,
                   const platform::ProgressStep* step = nullptr, bool inParts = false);
  bool DrainPendingAnswers();
  JyStatus DropPendingParts();
  JyPartStep TakePart(std::string& out, JyStatus& status);
  // Reads the header and payload of the worker's next message; a status when it could not.
  JyStatus ReceiveMessage(protocol::Header& header, std::string& payload,
                          std::chrono::steady_clock::time_point deadline, const platform::ProgressStep* step = nullptr);
  JyReply Stopped(JyStatus status);
  // Why a transfer that did not complete stopped the request.
  JyStatus FailureOf(platform::Transfer transfer);
  JyStatus WhyTheWorkerEnded();

  std::string name_;
  std::unique_ptr<platform::ChildProcess> worker_;
  bool holdsDocument_ = false;
  bool workerHasParsed_ = false;  // the worker has held a document since it started or was released
  int pendingAnswers_ = 0;        // answers of Release requests not read yet
  uint64_t documentBytes_ = 0;    // the size of the parsed text: the scale of every limit
  uint64_t addressSpaceLimit_ = 0;
  uint64_t memoryRoom_ = 0;
  bool partsPending_ = false;  // a GetJsonInParts whose answer has not been read
  uint64_t partsRequest_ = 0;
  std::chrono::steady_clock::time_point partsDeadline_;
  std::shared_ptr<const void> lifetime_ = std::make_shared<char>();
};

}  // namespace qoxa::script
