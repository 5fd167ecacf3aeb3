#include "app/SelectionCache.h"

#include <new>
#include <utility>

#include "app/EngineMemory.h"
#include "app/text/PathDialects.h"
#include "app/text/SelectionMessages.h"
#include "platform/SystemInfo.h"
#include "scripthost/JyNativeJson.h"
#include "standins/CometJson.h"
#include "standins/E2eeStore.h"
#include "zyengine/ZyJson.h"
#include "zyengine/ZyScanner.h"

namespace qoxa::app {

struct SelectionCache::Parsed {
  Engine engine = Engine::None;
  bool ok = false;
  bool reusable = true;  // false: the next request parses again
  bool ahead = false;    // made by ParseAhead for the request that follows it, which takes it
  std::unique_ptr<zy::ZyJson> zy;
  std::unique_ptr<standins::CometJson> hx;
  std::unique_ptr<standins::E2eeStore> e2ee;
  script::JyStatus jyStatus = script::JyStatus::Answered;
  ParseOutcome outcome;
  // jy on a strict JSON text answers plain paths from the text itself; the worker parses it only
  // for the first path that needs the script engine.
  bool jyNative = false;
  bool jyWorkerParsed = false;
  // The worker's parse of such a text failed (a limit stopped it): kept, as a failed jy parse is.
  std::optional<script::JyStatus> jyWorkerFailure;
};

namespace {

ParseCode CodeOf(script::JyStatus status) {
  switch (status) {
    case script::JyStatus::TimeLimit: return ParseCode::TimeLimit;
    case script::JyStatus::MemoryLimit: return ParseCode::MemoryLimit;
    case script::JyStatus::Unavailable: return ParseCode::Unavailable;
    case script::JyStatus::Answered:
    case script::JyStatus::WorkerLost:
    case script::JyStatus::Cancelled: break;
  }
  return ParseCode::Unreadable;
}

}  // namespace

SelectionCache::SelectionCache() = default;
SelectionCache::~SelectionCache() = default;

void SelectionCache::TakeSource(std::string source, uint64_t revision) {
  Clear();
  sourceIsList_ = source.starts_with('[');
  source_ = std::move(source);
  sourceHeld_ = true;
  haveSource_ = true;
  revision_ = revision;
}

void SelectionCache::UseSource(std::string source) {
  window_ = nullptr;
  // A held text is compared byte for byte (operator== tests the lengths first).
  if (haveSource_ && sourceHeld_ && revision_ == 0 && source == source_) return;
  TakeSource(std::move(source), 0);
}

void SelectionCache::UseSourceBox(const WindowServices& window) {
  // Reading a large text costs a copy of it (and in the window a conversion), so an unchanged
  // revision is taken as the answer; without one the text itself is compared.
  window_ = &window;
  const uint64_t revision = window.TextRevision(EditBox::Source);
  if (haveSource_ && revision != 0 && revision == revision_) return;
  std::string buffer;
  const std::string_view text = window.TextView(EditBox::Source, buffer);
  if (haveSource_ && sourceHeld_ && text == source_) {
    revision_ = revision;
    return;
  }
  if (revision == 0) {
    TakeSource(std::string(text), revision);
    return;
  }
  // A revision names the text: the parses read it from the window, and no copy of it is made.
  const bool isList = text.starts_with('[');
  TakeSource({}, revision);
  sourceHeld_ = false;
  sourceIsList_ = isList;
}

void SelectionCache::DropSourceNamedByRevision() {
  if (!sourceHeld_ || revision_ == 0 || window_ == nullptr) return;
  std::string().swap(source_);
  sourceHeld_ = false;
}

void SelectionCache::ReleaseJyDocument() {
  if (parsed_ && parsed_->engine == Engine::Jy && jyClient_) jyClient_->Release();
}

void SelectionCache::DropParsed() {
  ReleaseJyDocument();
  parsed_.reset();
}

void SelectionCache::Clear() {
  DropParsed();
  aside_.reset();
  std::string().swap(source_);
  sourceHeld_ = false;
  haveSource_ = false;
  sourceIsList_ = false;
  revision_ = 0;
  strictJson_.reset();
}

void SelectionCache::ClearLater(WindowServices& window) {
  ReleaseJyDocument();
  window.DisposeLater(std::shared_ptr<const Parsed>(std::move(parsed_)));
  window.DisposeLater(std::shared_ptr<const Parsed>(std::move(aside_)));
  window.DisposeLater(std::make_shared<const std::string>(std::move(source_)));
  Clear();
}

SelectionCache::Engine SelectionCache::EngineOf(Mode mode) {
  switch (mode) {
    case Mode::Zy: return Engine::Zy;
    case Mode::Hx: return Engine::Hx;
    case Mode::E2ee: return Engine::E2ee;
    case Mode::Jy: return Engine::Jy;
  }
  return Engine::None;
}

bool SelectionCache::DocumentKeepsText(Engine engine) {
  return engine == Engine::Zy || engine == Engine::Hx || engine == Engine::E2ee;
}

bool SelectionCache::Serves(const Parsed* parsed, Engine engine) const {
  const bool jyNative = parsed && parsed->jyNative;
  const bool jyLost = engine == Engine::Jy && !jyNative && (!jyClient_ || !jyClient_->HoldsDocument());
  return parsed && parsed->engine == engine && parsed->reusable && !jyLost;
}

bool SelectionCache::KeptFor(Engine engine) const {
  return Serves(parsed_.get(), engine) || Serves(aside_.get(), engine);
}

bool SelectionCache::GoesAside(const Parsed* previous, const Parsed& next) {
  if (previous == nullptr || !previous->reusable) return false;
  const bool pair = (next.jyNative && previous->engine != Engine::Jy && previous->ok) ||
                    (previous->jyNative && next.engine != Engine::Jy);
  // Keeping a document costs nothing new, but a system short of memory gets it back.
  return pair && platform::AvailableMemoryBytes() >= platform::PhysicalMemoryBytes() / 8;
}

void SelectionCache::PutAside(std::unique_ptr<Parsed> previous, WindowServices* window) {
  if (previous->jyNative && previous->jyWorkerParsed && jyClient_) {
    jyClient_->Release();  // the worker's document is made again when a path needs it
    previous->jyWorkerParsed = false;
  }
  previous->ahead = false;
  std::unique_ptr<Parsed> old = std::move(aside_);
  aside_ = std::move(previous);
  if (old && window != nullptr) window->DisposeLater(std::shared_ptr<const Parsed>(std::move(old)));
}

std::unique_ptr<SelectionCache::Parsed> SelectionCache::MakeParse(Engine engine, std::string_view source,
                                                                  std::unique_ptr<script::JyClient>& jyClient,
                                                                  std::optional<bool>& strictJson,
                                                                  const platform::ProgressStep& step,
                                                                  std::shared_ptr<const void> sourceOwner) {
  auto parsed = std::make_unique<Parsed>();
  parsed->engine = engine;
  switch (engine) {
    case Engine::Zy: {
      CheckMemoryFor(MemoryUser::Zy, source.size());
      parsed->zy = std::make_unique<zy::ZyJson>();
      int code = zy::kParseOk;
      parsed->ok = (sourceOwner ? parsed->zy->ParseShared(source, std::move(sourceOwner), false, &code, &step)
                                : parsed->zy->Parse(source, false, &code, &step)) != 0;
      // The engine answers memory running out as a failed parse: it is not the text's fault.
      if (code == zy::kParseNoMemory) throw std::bad_alloc();
      break;
    }
    case Engine::Hx:
      CheckMemoryFor(MemoryUser::Hx, source.size());
      parsed->hx = std::make_unique<standins::CometJson>();
      parsed->ok = sourceOwner ? parsed->hx->ParseShared(source, std::move(sourceOwner), &step)
                               : parsed->hx->Parse(source, &step);
      break;
    case Engine::E2ee:
      CheckMemoryFor(MemoryUser::E2ee, source.size());
      if (source.starts_with('[')) {
        parsed->e2ee = std::make_unique<standins::E2eeList>();
      } else {
        parsed->e2ee = std::make_unique<standins::E2eeKeyValueTable>();
      }
      parsed->ok = sourceOwner ? parsed->e2ee->LoadJsonShared(source, std::move(sourceOwner), &step)
                               : parsed->e2ee->LoadJson(source, true, true, &step);
      break;
    case Engine::Jy: {
      // The strictness check tells what jy's own answers need to know of the text on its way.
      bool takes = false;
      if (!strictJson) {
        standins::StrictJsonShape shape;
        strictJson = standins::CometJson::IsStrictJson(source, shape);
        takes = *strictJson && (shape.escapedOrProtoName ? script::JyNativeTakesText(source)
                                                         : script::JyNativeTakesTextOfDepth(source, shape.depth));
      } else {
        takes = *strictJson && script::JyNativeTakesText(source);
      }
      if (takes) {
        parsed->ok = parsed->jyNative = true;
        break;
      }
      if (step.Cancelled()) break;
      if (!jyClient) jyClient = std::make_unique<script::JyClient>("da");
      // A cancel of the step kills the worker at once: its parse does not run on to its end.
      const script::JyReply reply = jyClient->Parse(source, &step);
      parsed->jyStatus = reply.status;
      parsed->ok = reply.status == script::JyStatus::Answered && reply.hasValue;
      if (!strictJson && !step.Cancelled()) strictJson = standins::CometJson::IsStrictJson(source);
      parsed->reusable = *strictJson;
      break;
    }
    case Engine::None: break;
  }
  if (step.Cancelled()) return nullptr;
  if (!parsed->ok) {
    switch (engine) {
      case Engine::Zy: parsed->outcome = {ParseCode::Unreadable, UnreadableSourceMessage(Mode::Zy)}; break;
      case Engine::Hx: parsed->outcome = {ParseCode::Unreadable, UnreadableSourceMessage(Mode::Hx)}; break;
      case Engine::E2ee: parsed->outcome = {ParseCode::Unreadable, UnreadableSourceMessage(Mode::E2ee)}; break;
      case Engine::Jy: parsed->outcome = {CodeOf(parsed->jyStatus), JyFailureMessage(parsed->jyStatus)}; break;
      case Engine::None: parsed->outcome = {ParseCode::Unreadable, {}}; break;
    }
  }
  step.Report(1, 1);
  return parsed;
}

std::string_view SelectionCache::SourceText(std::string& buffer) const {
  return haveSource_ && !sourceHeld_ && window_ != nullptr ? window_->TextView(EditBox::Source, buffer) : source_;
}

SelectionCache::Parsed& SelectionCache::For(Engine engine) {
  const bool madeAhead = parsed_ && parsed_->ahead && parsed_->engine == engine;
  if (parsed_) parsed_->ahead = false;
  if (!madeAhead && !Serves(parsed_.get(), engine) && Serves(aside_.get(), engine)) std::swap(parsed_, aside_);
  if (!madeAhead && !KeptFor(engine)) {
    // One document kept at a time, and jy's answers from the text beside it: the old parse is
    // released before the next is made, unless it may stay beside the next one.
    std::unique_ptr<Parsed> previous;
    const bool mayStay =
        parsed_ && ((engine == Engine::Jy && parsed_->engine != Engine::Jy && strictJson_.value_or(true)) ||
                    (parsed_->jyNative && engine != Engine::Jy));
    if (mayStay) {
      previous = std::move(parsed_);
    } else {
      DropParsed();
    }
    if (engine != Engine::Jy) aside_.reset();
    ++parseCount_;
    std::string buffer;  // the window's text when the cache holds none: read for this parse only
    std::string_view text = SourceText(buffer);
    // A document that keeps reading its text takes the string the window shares, or the text read
    // for this parse only.
    std::shared_ptr<const std::string> shared;
    if (DocumentKeepsText(engine)) {
      if (haveSource_ && !sourceHeld_ && window_ != nullptr) shared = window_->SharedSourceText();
      if (shared) {
        text = *shared;
      } else if (!buffer.empty() && text.data() == buffer.data() && text.size() == buffer.size()) {
        shared = std::make_shared<const std::string>(std::move(buffer));
        text = *shared;
      }
    }
    parsed_ = MakeParse(engine, text, jyClient_, strictJson_, {}, shared);
    if (GoesAside(previous.get(), *parsed_)) {
      PutAside(std::move(previous), nullptr);
    } else {
      if (previous && previous->engine == Engine::Jy && jyClient_) jyClient_->Release();
      if (!parsed_->jyNative) aside_.reset();
    }
    DropSourceNamedByRevision();
  }
  return *parsed_;
}

// What the work of ParseAhead hands back: the text it read and, unless the kept parse serves it,
// the new parse (with the jy client that holds it).
struct SelectionCache::Ahead {
  std::string source;  // emptied once parsed when a revision names it
  bool sourceIsList = false;
  bool sameText = false;
  std::unique_ptr<Parsed> parsed;
  std::unique_ptr<script::JyClient> jyClient;
  std::optional<bool> strictJson;
};

bool SelectionCache::NeedsParse(const WindowServices& window, Mode mode) const {
  const uint64_t revision = window.TextRevision(EditBox::Source);
  const bool sameText = haveSource_ && revision != 0 && revision == revision_;
  return !sameText || !KeptFor(EngineOf(mode));
}

// Where the window lets the work read the source box in place (SourceForWork) and a revision
// names the text, jy's parse reads it there and the work does not detach: a cancel kills the jy
// worker at once, so no copy of the text is made for it. A document that keeps its text takes the
// string the window shares (SharedSourceText) where it shares one. Otherwise the work copies the
// text and compares it with the text held (both before it detaches from the window), and the
// parse works only on what the work holds.
// The jy client goes with the work while it parses.
bool SelectionCache::ParseAhead(WindowServices& window, Mode mode) {
  const Engine engine = EngineOf(mode);
  const uint64_t revision = window.TextRevision(EditBox::Source);
  auto ahead = std::make_shared<Ahead>();
  const bool sameRevision = haveSource_ && revision != 0 && revision == revision_;
  const std::string* held = haveSource_ && sourceHeld_ ? &source_ : nullptr;
  const bool keptServes = KeptFor(engine);
  if (engine == Engine::Jy) ahead->jyClient = std::move(jyClient_);
  const std::optional<bool> heldStrictJson = strictJson_;
  // The documents of zy, hx and E2EE read their text after the parse, while the user may already
  // edit the source box: they keep the string the window shares, or else a copy of their own, the
  // only one beside the box's. jy reads the box's text in place while it parses.
  const bool documentKeepsText = DocumentKeepsText(engine) && revision != 0;
  std::shared_ptr<const std::string> shared = documentKeepsText ? window.SharedSourceText() : nullptr;
  const bool finished = window.RunWork(
      [&window, ahead, sameRevision, held, keptServes, engine, heldStrictJson, revision, documentKeepsText,
       shared](LongWork& work) {
        const std::optional<std::string_view> inPlace =
            revision != 0 && !documentKeepsText ? window.SourceForWork() : std::nullopt;
        std::string_view source;
        bool copied = false;
        if (shared) {
          source = *shared;
        } else if (inPlace) {
          source = *inPlace;
        } else {
          copied = true;
          ahead->source = window.TextForKeeps(EditBox::Source, work.Step().Part(0, kSourceCopyShare));
          if (work.Cancelled()) return;
          source = ahead->source;
        }
        ahead->sameText = sameRevision || (held != nullptr && *held == source);
        ahead->sourceIsList = source.starts_with('[');
        if (!inPlace) work.Detach();
        if (!(ahead->sameText && keptServes)) {
          if (ahead->sameText) ahead->strictJson = heldStrictJson;
          std::shared_ptr<const std::string> kept = shared;
          if (documentKeepsText && !kept) {
            kept = std::make_shared<const std::string>(std::move(ahead->source));
            source = *kept;
          }
          ahead->parsed = MakeParse(engine, source, ahead->jyClient, ahead->strictJson,
                                    copied ? work.Step().Part(kSourceCopyShare, 1) : work.Step(), kept);
        }
        // The window's revision names the text: the cache keeps no copy, and this one is freed here,
        // off the window's thread.
        if (revision != 0) std::string().swap(ahead->source);
      });
  if (engine == Engine::Jy && finished) jyClient_ = std::move(ahead->jyClient);
  if (!finished || (!ahead->parsed && !(ahead->sameText && keptServes))) {
    window.DisposeLater(std::move(ahead));  // what a work that ended as it was cancelled made
    return false;
  }
  // What the cache held (a text and a parse of a big text: gigabytes) is freed where the window
  // frees big things. A jy parse has replaced the worker's document already: the old one is not
  // released on top of it.
  if (ahead->parsed) {
    if (ahead->sameText && GoesAside(parsed_.get(), *ahead->parsed)) {
      PutAside(std::move(parsed_), &window);
    } else {
      if (engine != Engine::Jy) ReleaseJyDocument();
      window.DisposeLater(std::shared_ptr<const Parsed>(std::move(parsed_)));
      if (!ahead->sameText || !ahead->parsed->jyNative) {
        window.DisposeLater(std::shared_ptr<const Parsed>(std::move(aside_)));
      }
    }
  }
  if (!ahead->sameText || (revision != 0 && sourceHeld_)) {
    window.DisposeLater(std::make_shared<const std::string>(std::move(source_)));
  }
  if (!ahead->sameText) {
    Clear();
    source_ = std::move(ahead->source);
    sourceIsList_ = ahead->sourceIsList;
    haveSource_ = true;
  }
  sourceHeld_ = revision == 0;
  if (!sourceHeld_) std::string().swap(source_);  // moved out above; nothing big is freed here
  revision_ = revision;
  window_ = &window;
  if (ahead->parsed) {
    DropParsed();
    parsed_ = std::move(ahead->parsed);
    parsed_->ahead = true;
    strictJson_ = ahead->strictJson;
    ++parseCount_;
  }
  return true;
}

const zy::ZyJson* SelectionCache::Zy() {
  Parsed& parsed = For(Engine::Zy);
  return parsed.ok ? parsed.zy.get() : nullptr;
}

const standins::CometJson* SelectionCache::Hx() {
  Parsed& parsed = For(Engine::Hx);
  return parsed.ok ? parsed.hx.get() : nullptr;
}

const standins::E2eeStore* SelectionCache::E2ee() {
  Parsed& parsed = For(Engine::E2ee);
  return parsed.ok ? parsed.e2ee.get() : nullptr;
}

bool SelectionCache::JyAnswersFromText() {
  const bool ready = parsed_ && parsed_->engine == Engine::Jy && (parsed_->ahead || KeptFor(Engine::Jy));
  if (!ready) {
    For(Engine::Jy);
    // A parse for the worker is the one the Jy() that follows takes.
    if (!parsed_->jyNative) parsed_->ahead = true;
  }
  return parsed_->jyNative;
}

std::optional<std::string> SelectionCache::JyNativeValue(std::string_view path) {
  if (!JyAnswersFromText()) return std::nullopt;
  std::string buffer;
  return script::JyNativeJsonAt(SourceText(buffer), path);
}

std::unique_ptr<script::JyNativeText> SelectionCache::JyNativePieces(std::string_view path) {
  if (!JyAnswersFromText()) return nullptr;
  std::string buffer;
  return script::JyNativeText::At(SourceText(buffer), path);
}

// A text below a megabyte is read at once (a few milliseconds). The work reads the text in place
// and does not detach: the user's input, which could change it, waits, and a cancel waits for the
// pass to end.
std::unique_ptr<script::JyNativeText> SelectionCache::JyNativePieces(std::string_view path, WindowServices& window,
                                                                     bool& cancelled) {
  constexpr size_t kBytesReadAtOnce = size_t{1} << 20;
  cancelled = false;
  if (!JyAnswersFromText()) return nullptr;
  std::string buffer;
  const std::string_view text = SourceText(buffer);
  if (text.size() < kBytesReadAtOnce) return script::JyNativeText::At(text, path);
  std::unique_ptr<script::JyNativeText> value;
  const bool finished = window.RunWork([&](LongWork& work) {
    if (!work.Cancelled()) value = script::JyNativeText::At(text, path);
  });
  if (finished) return value;
  cancelled = true;
  window.DisposeLater(std::shared_ptr<const script::JyNativeText>(std::move(value)));
  return nullptr;
}

void SelectionCache::TakeJyWorkerParse(Parsed& parsed, const script::JyReply& reply) {
  parsed.jyWorkerParsed = reply.status == script::JyStatus::Answered && reply.hasValue;
  if (!parsed.jyWorkerParsed) parsed.jyWorkerFailure = reply.status;
}

bool SelectionCache::WorkerParseNeeded(const Parsed& parsed) const {
  return parsed.engine == Engine::Jy && parsed.jyNative && !parsed.jyWorkerFailure &&
         (!parsed.jyWorkerParsed || !jyClient_ || !jyClient_->HoldsDocument());
}

// What the work of ParseJyWorkerAhead hands back: the jy client (with the worker that parsed) and
// its reply.
struct SelectionCache::WorkerParse {
  std::unique_ptr<script::JyClient> client;
  script::JyReply reply;
};

bool SelectionCache::ParseJyWorkerAhead(WindowServices& window) {
  UseSourceBox(window);
  const bool jyKept = parsed_ && (parsed_->ahead || Serves(parsed_.get(), Engine::Jy));
  if (!jyKept || !WorkerParseNeeded(*parsed_)) return true;
  auto job = std::make_shared<WorkerParse>();
  job->client = jyClient_ ? std::move(jyClient_) : std::make_unique<script::JyClient>("da");
  const std::string* held = sourceHeld_ ? &source_ : nullptr;
  const bool finished = window.RunWork([&window, job, held](LongWork& work) {
    // The text the cache holds, or the box's own text, is read in place: the work does not detach,
    // which costs no wait, since a cancel kills the worker at once.
    if (held != nullptr) {
      job->reply = job->client->Parse(*held, &work.Step());
      return;
    }
    if (const std::optional<std::string_view> inPlace = window.SourceForWork()) {
      job->reply = job->client->Parse(*inPlace, &work.Step());
      return;
    }
    const std::string source = window.TextForKeeps(EditBox::Source, work.Step().Part(0, kSourceCopyShare));
    if (work.Cancelled()) return;
    work.Detach();
    const platform::ProgressStep step = work.Step().Part(kSourceCopyShare, 1);
    job->reply = job->client->Parse(source, &step);
  });
  if (!finished || job->reply.status == script::JyStatus::Cancelled) {
    // The worker is killed; the parse held stays as it was, and the next need parses afresh.
    window.DisposeLater(std::move(job));
    return false;
  }
  jyClient_ = std::move(job->client);
  TakeJyWorkerParse(*parsed_, job->reply);
  return true;
}

SelectionCache::JyDocument SelectionCache::Jy() {
  Parsed& parsed = For(Engine::Jy);
  if (parsed.jyNative) {
    if (WorkerParseNeeded(parsed)) {
      // A path the text does not answer, where no window ran the parse as long work
      // (ParseJyWorkerAhead): the worker parses the text now, once.
      if (!jyClient_) jyClient_ = std::make_unique<script::JyClient>("da");
      std::string buffer;
      TakeJyWorkerParse(parsed, jyClient_->Parse(SourceText(buffer)));
    }
    if (parsed.jyWorkerFailure) return {nullptr, *parsed.jyWorkerFailure};
    return {jyClient_.get(), script::JyStatus::Answered};
  }
  if (parsed.ok) return {jyClient_.get(), script::JyStatus::Answered};
  return {nullptr, parsed.jyStatus};
}

ParseOutcome SelectionCache::Outcome(Mode mode) { return For(EngineOf(mode)).outcome; }

void SelectionCache::EndWorker() {
  if (parsed_ && parsed_->engine == Engine::Jy) parsed_.reset();
  jyClient_.reset();
}

void SelectionCache::JyEvaluated(std::string_view path) {
  if (parsed_ && parsed_->engine == Engine::Jy && !IsReadOnlyJyPath(path)) parsed_->reusable = false;
}

}  // namespace qoxa::app
