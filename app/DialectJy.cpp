// 精易 (jy): the path is script code appended to a script variable. Member names dotted when they
// are ASCII letters only, else ['name'] with the name escaped as a script string literal; elements
// [i] from 0. The value is the JSON text of GetValue(path, true), in parts when big.
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "app/Dialect.h"
#include "app/SelectionCache.h"
#include "app/TreeItemTexts.h"
#include "app/text/LabelSearch.h"
#include "app/text/PathDialects.h"
#include "app/text/SelectionMessages.h"
#include "scripthost/JyClient.h"
#include "scripthost/JyNativeJson.h"

namespace qoxa::app {
namespace {

// A jy path is script code: a name that is not dotted goes in as a string literal naming exactly it.
void AppendStep(std::string_view name, bool keepsEscapes, std::string& path) {
  if (PassesNameTest(name, true)) {
    AppendDottedOrBracketed(name, true, path);
  } else {
    AppendDottedOrBracketed(JyQuotedName(name, keepsEscapes), false, path);
  }
}

std::string Rewrite(std::string_view path, bool) { return std::string(path); }

bool IsNameByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// A plain member access only: a first name, .name, [digits], ['literal'] or ["literal"]. Anything
// else is a script expression, which names no item.
bool Read(std::string_view text, bool, std::vector<PathStep>& steps) {
  steps.clear();
  size_t at = 0;
  while (at < text.size()) {
    PathStep step;
    if (text[at] == '[') {
      ++at;
      if (!ReadBracketStep(text, at, "'\"", step)) return false;
    } else {
      if (!steps.empty()) {
        if (text[at] != '.') return false;
        ++at;
      }
      const size_t start = at;
      while (at < text.size() && IsNameByte(text[at])) ++at;
      if (at == start || (text[start] >= '0' && text[start] <= '9')) return false;
      step.name = std::string(text.substr(start, at - start));
    }
    step.end = at;
    steps.push_back(std::move(step));
  }
  return true;
}

// The rest of a jy value whose first part the result box shows: read from the worker as the
// window asks for pieces, each call waiting a little for the next part. A limit that stops the
// request after the first part replaces the parts with its message.
TextPieces JyValuePieces(script::JyClient& client, std::string first) {
  static constexpr auto kWaitForPart = std::chrono::milliseconds(10);
  return [&client, lifetime = client.Lifetime(), request = client.PartsRequest(), first = std::move(first)](
             std::string& out, size_t bytes) mutable {
    if (!first.empty()) {
      out += first;
      std::string().swap(first);
      return PiecesStep::More;
    }
    // The client is gone (its worker with it), or another request of it has dropped what was
    // left: this text is being replaced.
    if (lifetime.expired() || client.PartsRequest() != request || !client.PartsPending()) return PiecesStep::Last;
    script::JyStatus status = script::JyStatus::Answered;
    switch (client.ReadPart(out, bytes, kWaitForPart, status)) {
      case script::JyPartStep::More: return PiecesStep::More;
      case script::JyPartStep::Last: return PiecesStep::Last;
      case script::JyPartStep::Afresh: return PiecesStep::Afresh;
      case script::JyPartStep::Stopped: break;
    }
    out = JyFailureMessage(status);
    return PiecesStep::Afresh;
  };
}

// jy reads the path as written; when that finds nothing, the path is tried again with its names
// in brackets: a.b as a['b'], then a bare name a as ['a']. A parse or lookup stopped by a limit
// shows the limit's message, so no fallback runs after it. A big value arrives in parts: the
// result box shows the first at once and the rest as it comes.
//
// A lookup runs the document's script (a getter may take seconds), so each one is long work of
// the window: one answered at once is simply waited for, a slower one keeps the window painting
// with its progress and Esc. Cancelled, the worker is killed (the next selection parses again in
// a fresh one) and the answer is nullopt, with the result box as it was.
//
// A strict JSON text answers a plain path itself, in pieces as the result box asks for them; the
// worker is asked only for what the text cannot settle. Finding the value there is long work too.
std::optional<std::string> Select(WindowServices& window, SelectionCache& engines) {
  engines.UseSourceBox(window);
  bool cancelled = false;
  if (std::shared_ptr<script::JyNativeText> value =
          engines.JyNativePieces(window.Text(EditBox::Path), window, cancelled)) {
    window.ShowTextInPieces(
        EditBox::Result, AppendingPieces([value](std::string& out, size_t bytes) { return value->Next(out, bytes); }));
    return std::string();
  }
  if (cancelled) return std::nullopt;
  // The worker's parse of a text answered from the text until now is long work too.
  if (!engines.ParseJyWorkerAhead(window)) return std::nullopt;
  const SelectionCache::JyDocument document = engines.Jy();
  if (document.client == nullptr) {
    window.SetText(EditBox::Result, JyFailureMessage(document.status));
    return JyFailureMessage(document.status);
  }
  // Answers whether the result box shows a text.
  const auto lookUp = [&] {
    const std::string path = window.Text(EditBox::Path);
    engines.JyEvaluated(path);
    script::JyReply reply;
    script::JyClient* client = document.client;
    const bool finished =
        window.RunWork([&reply, client, &path](LongWork& work) { reply = client->GetJsonInParts(path, &work.Step()); });
    if (!finished || reply.status == script::JyStatus::Cancelled) {
      cancelled = true;
      return true;
    }
    if (reply.status != script::JyStatus::Answered) {
      window.SetText(EditBox::Result, JyFailureMessage(reply.status));
      return true;
    }
    const bool shows = !reply.text.empty();
    if (reply.more) {
      window.ShowTextInPieces(EditBox::Result, JyValuePieces(*document.client, std::move(reply.text)));
    } else {
      window.AdoptText(EditBox::Result, std::move(reply.text));
    }
    return shows;
  };
  if (!lookUp() && !cancelled) {
    std::string path = window.Text(EditBox::Path);
    if (!ContainsAtCharBoundary(path, "[") && CountOccurrences(path, ".") == 1) {
      window.SetText(EditBox::Path, ReplaceAll(path, ".", "['") + "']");
      lookUp();
    }
    path = window.Text(EditBox::Path);
    if (!cancelled && !ContainsAtCharBoundary(path, "[") && !ContainsAtCharBoundary(path, ".")) {
      window.SetText(EditBox::Path, "['" + path + "']");
      lookUp();
    }
  }
  if (cancelled) return std::nullopt;
  return std::string();
}

ParseOutcome FailureOutcome(script::JyStatus status) {
  const ParseCode code = status == script::JyStatus::TimeLimit     ? ParseCode::TimeLimit
                         : status == script::JyStatus::MemoryLimit ? ParseCode::MemoryLimit
                         : status == script::JyStatus::Unavailable ? ParseCode::Unavailable
                                                                   : ParseCode::Unreadable;
  return {code, JyFailureMessage(status)};
}

// The text of GetValue(path, true); for a reader of its start only (the comparison) taken from the
// worker in parts, so that it does not wait for the whole of a big value.
// A strict JSON text answers a plain path from the text itself, as node selection does.
EngineAnswer LookUp(SelectionCache& engines, std::string_view path, bool, bool start) {
  if (std::shared_ptr<script::JyNativeText> value = engines.JyNativePieces(path)) {
    return {{}, AppendingPieces([value](std::string& out, size_t bytes) { return value->Next(out, bytes); })};
  }
  const SelectionCache::JyDocument document = engines.Jy();
  // The worker's parse of a text answered from the text until now may fail too: its own status
  // tells why (the kept parse's outcome says only that the text was taken).
  if (document.client == nullptr) return {FailureOutcome(document.status), {}};
  engines.JyEvaluated(path);
  script::JyReply reply = start ? document.client->GetJsonInParts(path) : document.client->GetValue(path, true);
  if (reply.status != script::JyStatus::Answered) return {FailureOutcome(reply.status), {}};
  if (reply.more) return {{}, JyValuePieces(*document.client, std::move(reply.text))};
  return {{}, [text = std::move(reply.text)](std::string& out, size_t) mutable {
            out += text;
            std::string().swap(text);
            return PiecesStep::Last;
          }};
}

GeneratedCode Code(const WindowServices& window, std::string_view path) {
  return GenerateCode(Mode::Jy, {}, window.Text(EditBox::Result), path);
}

}  // namespace

extern const Dialect kJyDialect{{"jy", "精易", AppendStep, AppendBracketIndex, Rewrite, Read},
                                Mode::Jy,
                                "jy",
                                RadioButton::Jy,
                                "精易模块（类_json）的路径与取值",
                                true,
                                Select,
                                Select,
                                LookUp,
                                Code};

}  // namespace qoxa::app
