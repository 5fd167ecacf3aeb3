#include "app/SelectionCache.h"

#include <utility>

#include "app/text/PathDialects.h"
#include "standins/CometJson.h"
#include "standins/E2eeStore.h"
#include "zyengine/ZyJson.h"

namespace qoxa::app {

struct SelectionCache::Parsed {
  Engine engine = Engine::None;
  bool ok = false;
  bool reusable = true;  // false: the next request parses again
  std::unique_ptr<zy::ZyJson> zy;
  std::unique_ptr<standins::CometJson> hx;
  std::unique_ptr<standins::E2eeStore> e2ee;
  script::JyStatus jyStatus = script::JyStatus::Answered;
};

SelectionCache::SelectionCache() = default;
SelectionCache::~SelectionCache() = default;

void SelectionCache::UseSource(std::string source, uint64_t revision) {
  // Equal lengths first, then the bytes: a changed text usually differs early or in length.
  if (!haveSource_ || source.size() != source_.size() || source != source_) {
    Clear();
    source_ = std::move(source);
    haveSource_ = true;
  }
  revision_ = revision;
}

void SelectionCache::UseSourceBox(const WindowServices& window) {
  // Reading a large text costs a copy of it (and in the window a conversion), so an unchanged
  // revision is taken as the answer; without one the text itself is compared.
  const uint64_t revision = window.TextRevision(EditBox::Source);
  if (haveSource_ && revision != 0 && revision == revision_) return;
  UseSource(window.Text(EditBox::Source), revision);
}

void SelectionCache::DropParsed() {
  if (parsed_ && parsed_->engine == Engine::Jy && jyClient_) jyClient_->Release();
  parsed_.reset();
}

void SelectionCache::Clear() {
  DropParsed();
  std::string().swap(source_);
  haveSource_ = false;
  revision_ = 0;
  strictJson_.reset();
}

SelectionCache::Parsed& SelectionCache::For(Engine engine) {
  const bool jyLost = engine == Engine::Jy && (!jyClient_ || !jyClient_->HoldsDocument());
  if (!parsed_ || parsed_->engine != engine || !parsed_->reusable || jyLost) {
    DropParsed();  // one parse kept at a time: release the old one before making the next
    parsed_ = std::make_unique<Parsed>();
    parsed_->engine = engine;
    ++parseCount_;
    switch (engine) {
      case Engine::Zy:
        parsed_->zy = std::make_unique<zy::ZyJson>();
        parsed_->ok = parsed_->zy->Parse(source_) != 0;
        break;
      case Engine::Hx:
        parsed_->hx = std::make_unique<standins::CometJson>();
        parsed_->ok = parsed_->hx->Parse(source_);
        break;
      case Engine::E2ee:
        if (source_.starts_with('[')) {
          parsed_->e2ee = std::make_unique<standins::E2eeList>();
        } else {
          parsed_->e2ee = std::make_unique<standins::E2eeKeyValueTable>();
        }
        parsed_->ok = parsed_->e2ee->LoadJson(source_, true, true);
        break;
      case Engine::Jy: {
        if (!jyClient_) jyClient_ = std::make_unique<script::JyClient>("da");
        const script::JyReply reply = jyClient_->Parse(source_);
        parsed_->jyStatus = reply.status;
        parsed_->ok = reply.status == script::JyStatus::Answered && reply.hasValue;
        parsed_->reusable = IsStrictJson();
        break;
      }
      case Engine::None: break;
    }
  }
  return *parsed_;
}

bool SelectionCache::IsStrictJson() {
  if (!strictJson_) strictJson_ = standins::CometJson().Parse(source_);
  return *strictJson_;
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

SelectionCache::JyDocument SelectionCache::Jy() {
  const Parsed& parsed = For(Engine::Jy);
  if (parsed.ok) return {jyClient_.get(), script::JyStatus::Answered};
  return {nullptr, parsed.jyStatus};
}

void SelectionCache::EndWorker() {
  if (parsed_ && parsed_->engine == Engine::Jy) parsed_.reset();
  jyClient_.reset();
}

void SelectionCache::JyEvaluated(std::string_view path) {
  if (parsed_ && parsed_->engine == Engine::Jy && !IsReadOnlyJyPath(path)) parsed_->reusable = false;
}

}  // namespace qoxa::app
