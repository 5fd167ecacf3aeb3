// Node selection: the current item's path in the dialect of the checked Mode, and the value the
// Mode's own engine finds there in the current source text.
//
// The path box is the working copy of the path: every rewriting step reads it, changes the text
// and writes it back. The engines' parses of the source text come from the selection cache,
// which parses again whenever the text or the engine differs from the last selection.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/MainCommands.h"
#include "app/ZyResultText.h"
#include "app/text/LabelSearch.h"
#include "app/text/PathDialects.h"
#include "app/text/SelectionMessages.h"
#include "scripthost/JyClient.h"
#include "scripthost/JyNativeJson.h"
#include "scripthost/Regex.h"
#include "standins/CometJson.h"
#include "standins/E2eeStore.h"
#include "zyengine/ZyJson.h"

namespace qoxa::app {
namespace {

bool Contains(std::string_view text, std::string_view part) { return ContainsAtCharBoundary(text, part); }

// The Mode of the checked radio button; none when no button is checked (then nothing is looked up).
std::optional<Mode> CheckedButton(const WindowServices& window) {
  if (window.IsChecked(RadioButton::Zy)) return Mode::Zy;
  if (window.IsChecked(RadioButton::Hx)) return Mode::Hx;
  if (window.IsChecked(RadioButton::E2ee)) return Mode::E2ee;
  if (window.IsChecked(RadioButton::Jy)) return Mode::Jy;
  return std::nullopt;
}

// zy, hx and E2EE take member names in the dotted form.
void UseDottedNames(WindowServices& window) {
  window.SetText(EditBox::Path, ConvertBrackets(window.Text(EditBox::Path)));
}

// The result box says that the Mode's engine cannot read the source text; answers the message.
std::string ShowUnreadable(WindowServices& window, Mode mode) {
  window.SetText(EditBox::Result, UnreadableSourceMessage(mode));
  return UnreadableSourceMessage(mode);
}

// Each Mode's selection answers the message it showed when its engine could not read the source
// text, and "" when it could.
std::string SelectInZy(WindowServices& window, SelectionCache& engines) {
  UseDottedNames(window);
  engines.UseSourceBox(window);
  if (const zy::ZyJson* document = engines.Zy()) {
    window.ShowTextInPieces(EditBox::Result, ZyResultPieces(*document, window.Text(EditBox::Path), true));
    return {};
  }
  return ShowUnreadable(window, Mode::Zy);
}

std::string SelectInHx(WindowServices& window, SelectionCache& engines) {
  UseDottedNames(window);
  engines.UseSourceBox(window);
  if (const standins::CometJson* document = engines.Hx()) {
    const standins::CometJson value = document->Query(window.Text(EditBox::Path));
    window.ShowTextInPieces(EditBox::Result, AppendingPieces(value.TextValuePieces()));
    return {};
  }
  return ShowUnreadable(window, Mode::Hx);
}

// E2EE counts elements from 1, and a path into a key-value table that goes deeper than one name
// starts with "//".
std::string SelectInE2ee(WindowServices& window, SelectionCache& engines) {
  UseDottedNames(window);
  engines.UseSourceBox(window);
  const bool list = engines.SourceIsList();
  const standins::E2eeStore* store = engines.E2ee();
  if (store == nullptr) return ShowUnreadable(window, Mode::E2ee);
  script::Regex regex;
  window.SetText(EditBox::Path, E2eePath(window.Text(EditBox::Path), list, regex));
  window.ShowTextInPieces(EditBox::Result, AppendingPieces(store->TextInPieces(window.Text(EditBox::Path))));
  return {};
}

// The rest of a jy value whose first part the result box shows: read from the worker as the
// window asks for pieces, each call waiting a little for the next part. A limit that stops the
// request after the first part replaces the parts with its message.
TextPieces JyValuePieces(script::JyClient& client, std::string first) {
  constexpr auto kWaitForPart = std::chrono::milliseconds(10);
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
std::string SelectInJy(WindowServices& window, SelectionCache& engines) {
  engines.UseSourceBox(window);
  // A strict JSON text answers a plain path itself, in pieces as the result box asks for them.
  if (std::shared_ptr<script::JyNativeText> value = engines.JyNativePieces(window.Text(EditBox::Path))) {
    window.ShowTextInPieces(
        EditBox::Result, AppendingPieces([value](std::string& out, size_t bytes) { return value->Next(out, bytes); }));
    return {};
  }
  const SelectionCache::JyDocument document = engines.Jy();
  if (document.client == nullptr) {
    window.SetText(EditBox::Result, JyFailureMessage(document.status));
    return JyFailureMessage(document.status);
  }
  // Answers whether the result box shows a text.
  const auto lookUp = [&] {
    const std::string path = window.Text(EditBox::Path);
    engines.JyEvaluated(path);
    script::JyReply reply = document.client->GetJsonInParts(path);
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
  if (!lookUp()) {
    std::string path = window.Text(EditBox::Path);
    if (!Contains(path, "[") && CountOccurrences(path, ".") == 1) {
      window.SetText(EditBox::Path, ReplaceAll(path, ".", "['") + "']");
      lookUp();
    }
    path = window.Text(EditBox::Path);
    if (!Contains(path, "[") && !Contains(path, ".")) {
      window.SetText(EditBox::Path, "['" + path + "']");
      lookUp();
    }
  }
  return {};
}

}  // namespace

// The first selection of a Mode on a text parses it, which is long work for a big text: it runs
// before anything changes, and when the user cancels it the item current before becomes current
// again (without node selection) and the boxes stay as they were.
void MainCommands::OnTreeItemChanged() {
  if (restoringItem_) return;
  const int clicked = window_.CurrentItem();
  const std::optional<Mode> mode = CheckedButton(window_);
  const bool parses = clicked >= 0 && mode && selectionCache_.NeedsParse(window_, *mode);
  // A value still being shown reads the parse held now: it is completed before a new parse
  // replaces that. Otherwise the new value simply takes its place in the result box.
  if (parses) window_.FinishShowingPieces();
  if (parses && !selectionCache_.ParseAhead(window_, *mode)) {
    restoringItem_ = true;
    window_.SetCurrentItem(itemBeforeSelection_ < window_.TreeItemCount() ? itemBeforeSelection_ : -1);
    restoringItem_ = false;
    return;
  }
  if (clicked >= 0 && !window_.IsExpanded(clicked)) window_.Expand(clicked);
  const int current = window_.CurrentItem();
  itemBeforeSelection_ = current;
  if (current < 0) return;
  pathTable_.At(static_cast<size_t>(current), pathBuffer_);
  window_.SetText(EditBox::Path, pathBuffer_);

  if (mode) {
    std::string rejected;
    switch (*mode) {
      case Mode::Zy: rejected = SelectInZy(window_, selectionCache_); break;
      case Mode::Hx: rejected = SelectInHx(window_, selectionCache_); break;
      case Mode::E2ee: rejected = SelectInE2ee(window_, selectionCache_); break;
      case Mode::Jy: rejected = SelectInJy(window_, selectionCache_); break;
    }
    ShowSelectionNotice(rejected);
  }
  RecordSelectionShown(current);
  MarkItemInSource(current);
}

}  // namespace qoxa::app
