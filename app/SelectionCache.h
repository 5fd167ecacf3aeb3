#pragma once
// The parsed source text of node selection, kept from one selection to the next.
//
// Every selection looks the value up in a parse of the whole source text by the Mode's engine.
// Parsing a large text again on every click would make each click cost a full parse, so the
// parse of the last source text is kept as long as the text stays byte for byte the same and the
// engine is the same: the lookups only read the parsed document, so they answer exactly what a
// fresh parse would. One engine's document is kept at a time; jy's answers from a strict JSON
// text hold none, so they are kept beside another Mode's parse unless memory is short.
//
// The cache holds no copy of a text the window counts revisions of: a revision names the text,
// and a parse that needs the text again (another engine's, on the same text) reads it from the
// window. Without revisions (UseSource), the text is kept to compare the next one with.
//
// jy is kept only where a fresh parse would give the very same script value: the text must be
// strict JSON (anything else is evaluated as a program, which may differ from run to run or run
// code when read), and every path evaluated on it must be one that only reads (a path is
// appended to the script variable as written and could assign to it). The jy engine's worker
// process stays between parses; a request stopped by a limit loses its document, and the next
// selection parses again in a fresh worker.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/ParseOutcome.h"
#include "app/WindowServices.h"
#include "app/text/Mode.h"
#include "scripthost/JyClient.h"

namespace qoxa::zy {
class ZyJson;
}
namespace qoxa::script {
class JyNativeText;
}
namespace qoxa::standins {
class CometJson;
class E2eeStore;
}  // namespace qoxa::standins

namespace qoxa::app {

class SelectionCache {
 public:
  SelectionCache();
  ~SelectionCache();
  SelectionCache(const SelectionCache&) = delete;
  SelectionCache& operator=(const SelectionCache&) = delete;

  // The text the following calls parse. A text that differs from the last one drops what is kept.
  void UseSource(std::string source);
  // The source box's current text: read only when its revision does not show it unchanged, and
  // read again from `window` (which must outlive the cache's use of it) when a parse needs it.
  void UseSourceBox(const WindowServices& window);
  // The text's first byte is "[" (E2EE reads it as a list).
  bool SourceIsList() const { return sourceIsList_; }
  // Drops everything (the source text changed).
  void Clear();
  // Clear, with the kept parse and text freed by `window` (WindowServices::DisposeLater).
  void ClearLater(WindowServices& window);

  // The parse a selection makes on a new text is long work for a big one; it can be made ahead:
  // NeedsParse tells whether a selection in `mode` would parse now (the source box's text may
  // differ from the one held, or `mode`'s engine holds no parse that can be used again);
  // ParseAhead makes that parse of the source box's text as long work of the window
  // (WindowServices::RunWork) and keeps it, so that the selection then finds it. False when the
  // user cancelled it: what the cache held stays as it was (a jy worker busy with the parse is
  // killed at once, and the next jy parse starts a fresh one).
  bool NeedsParse(const WindowServices& window, Mode mode) const;
  bool ParseAhead(WindowServices& window, Mode mode);

  // The Mode's engine after parsing the source text; nullptr when the engine cannot read it.
  const zy::ZyJson* Zy();
  const standins::CometJson* Hx();
  // The list when the text's first byte is "[", the key-value table otherwise.
  const standins::E2eeStore* E2ee();
  // jy: the worker holding the parse, or no client and the reason: the parse was answered (the
  // text has no value) or stopped (a limit, the worker lost).
  struct JyDocument {
    script::JyClient* client = nullptr;
    script::JyStatus status = script::JyStatus::Answered;
  };
  JyDocument Jy();
  // Before Jy() on a text whose jy answers came from the text itself: the worker's parse of it,
  // made only for the first path the text cannot settle, runs as long work of `window` (with its
  // progress and cancel) instead of inside Jy() on the window's thread. False when the user
  // cancelled it: the cache is then as before (the worker gone; the next one parses afresh).
  // Nothing to do, and true, when the worker holds the document already or none is needed.
  bool ParseJyWorkerAhead(WindowServices& window);
  // How the parse of the Mode's engine (made now when none is kept) ended: the same outcome type
  // for every engine, with the message node selection shows for a failure.
  ParseOutcome Outcome(Mode mode);
  // jy's answer for `path` found from the text itself, where it is certain without the script
  // engine (a strict JSON text and a plain path: scripthost/JyNativeJson.h); else std::nullopt,
  // and Jy() answers.
  std::optional<std::string> JyNativeValue(std::string_view path);
  // The same in pieces (for a value that may be big), or nullptr.
  std::unique_ptr<script::JyNativeText> JyNativePieces(std::string_view path);
  // The same found as long work of `window` (finding a value, its containers' ends and copying
  // its bytes are passes over the text before it and over the value: a second for the root of a
  // few hundred megabytes); `cancelled` tells a work the user cancelled from no answer.
  std::unique_ptr<script::JyNativeText> JyNativePieces(std::string_view path, WindowServices& window,
                                                       bool& cancelled);
  // Called with every path evaluated on the engine Jy() gave; a path that might write makes the
  // next Jy() parse afresh.
  void JyEvaluated(std::string_view path);

  // Ends the jy engine's worker process, if one runs, and forgets what it held: for a process
  // about to end without taking itself apart, whose worker must not outlive it.
  void EndWorker();

  // How many parses the cache has run (for the tests and benchmarks).
  int64_t ParseCount() const { return parseCount_; }

 private:
  enum class Engine { None, Zy, Hx, E2ee, Jy };
  struct Parsed;
  struct Ahead;
  struct WorkerParse;

  static Engine EngineOf(Mode mode);
  // The engine's document reads the text after the parse: it keeps the text alive.
  static bool DocumentKeepsText(Engine engine);
  // `parsed` (the kept parse or the one beside it) answers the next request of `engine`.
  bool Serves(const Parsed* parsed, Engine engine) const;
  // Whether `previous` stays beside `next` (one of the two is jy's answers from the text, which
  // hold no document) rather than being released; not when memory is short.
  static bool GoesAside(const Parsed* previous, const Parsed& next);
  // Keeps `previous` beside the kept parse; what was beside it is freed (by `window` when given).
  void PutAside(std::unique_ptr<Parsed> previous, WindowServices* window);
  // The kept parse of `engine`, or a fresh one in its place.
  Parsed& For(Engine engine);
  // The kept parse answers the next request of `engine`.
  bool KeptFor(Engine engine) const;
  // A parse of `source` by `engine`, apart from the cache: any thread may run it. `jyClient` is
  // made when needed; `strictJson` is found when needed. Stopped by `step`, it answers nullptr.
  // `sourceOwner`, when given, keeps `source` alive: an engine whose document goes on reading the
  // text (DocumentKeepsText) keeps it instead of a copy of its own.
  static std::unique_ptr<Parsed> MakeParse(Engine engine, std::string_view source,
                                           std::unique_ptr<script::JyClient>& jyClient, std::optional<bool>& strictJson,
                                           const platform::ProgressStep& step,
                                           std::shared_ptr<const void> sourceOwner = nullptr);
  // Whether jy's answers from the text need the worker's parse of it before the worker can answer.
  bool WorkerParseNeeded(const Parsed& parsed) const;
  // Records the outcome of that parse.
  static void TakeJyWorkerParse(Parsed& parsed, const script::JyReply& reply);
  // Parses the text for jy when needed; true when its answers come from the text itself.
  bool JyAnswersFromText();
  // The text the cache works on: held, or read from the window into `buffer`.
  std::string_view SourceText(std::string& buffer) const;
  // Drops the kept parse (a jy document also in its worker).
  void DropParsed();
  // Tells the worker to let go of the kept jy document, when the kept parse is one.
  void ReleaseJyDocument();
  // Takes `source` as the text (its revision `revision`), dropping what belonged to another text.
  void TakeSource(std::string source, uint64_t revision);
  // Frees the held text once a parse is made, where a window revision names it.
  void DropSourceNamedByRevision();

  // The text, held only while no window revision names it (revision_ == 0).
  std::string source_;
  bool sourceHeld_ = false;  // source_ is the text (else it is read from window_)
  bool haveSource_ = false;
  bool sourceIsList_ = false;
  uint64_t revision_ = 0;
  const WindowServices* window_ = nullptr;  // where a text named by revision_ is read
  std::optional<bool> strictJson_;
  std::unique_ptr<Parsed> parsed_;
  // Beside parsed_ when one of the two is jy's answers from the text: switching between jy and
  // another Mode then parses nothing again.
  std::unique_ptr<Parsed> aside_;
  std::unique_ptr<script::JyClient> jyClient_;  // made at the first jy parse, kept with its worker
  int64_t parseCount_ = 0;
};

}  // namespace qoxa::app
