// The tree and the source text in step: the current item's value marked in the source box, the
// item of the value at the caret made current, notices that name places in the text, and copying
// an item's texts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "app/Dialect.h"
#include "app/MainCommands.h"
#include "app/PathWalk.h"
#include "app/SourceSpans.h"
#include "platform/CodePage.h"
#include "standins/CometJson.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::app {
namespace {

std::string Gb(const char* utf8) { return platform::Utf8ToGb18030(utf8); }

// From this size of text on, the source spans are made as long work.
constexpr size_t kSpansAsLongWorkBytes = size_t{4} << 20;

}  // namespace

void MainCommands::StartImportClock() {
  importStarted_ = std::chrono::steady_clock::now();
  importRevision_ = window_.TextRevision(EditBox::Source);
}

// After an import: its items and time, and the document's error with its place, if any (the
// partial tree stays as the import made it).
void MainCommands::ShowImportOutcome(std::shared_ptr<const TreeItems> items) {
  importedItems_ = std::move(items);
  window_.DisposeLater(std::move(spans_));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - importStarted_).count();
  char time[32];
  std::snprintf(time, sizeof time, "%.2f", seconds);
  window_.SetStatus(StatusPart::Import, std::to_string(importedItems_->Size()) + Gb(" 项，用时 ") + time + Gb(" 秒"));
  window_.SetStatus(StatusPart::Item, {});
  selectionNotice_ = false;
  const tree::DocError& error = importedItems_->Document().Error();
  if (error.message == tree::DocMessage::None) {
    ShowNotice({});
    window_.MarkText(EditBox::Source, 0, 0);
  } else {
    ShowNotice(tree::ErrorText(error), StatusTone::Error, static_cast<size_t>(std::max(error.position, 1) - 1));
  }
}

bool MainCommands::SourceIsImported() const {
  return importedItems_ != nullptr && importRevision_ != 0 && window_.TextRevision(EditBox::Source) == importRevision_;
}

const SourceSpans* MainCommands::Spans() {
  if (!SourceIsImported()) return nullptr;
  if (!spans_) spans_ = std::make_unique<SourceSpans>(importedItems_->Document(), window_.TextLength(EditBox::Source));
  return spans_.get();
}

// The value of the item, marked and scrolled into view, and its place in the status line; while
// the source text is not the one imported, neither.
void MainCommands::MarkItemInSource(int item) {
  // A window that shows no source box (the command-line tool's) needs no spans: they would cost
  // about the text's size again.
  if (!window_.ShowsSourceFacts()) return;
  const SourceSpans* spans = Spans();
  struct Found {
    std::optional<SourceSpan> span;
    TextPlace place;
  };
  const auto found = std::make_shared<Found>();
  const auto ask = [spans, found](int node, std::string_view source) {
    found->span = spans->SpanOf(node, source);
    if (found->span) found->place = spans->PlaceOf(found->span->from, source);
  };
  if (spans != nullptr && item >= 0 && static_cast<size_t>(item) < importedItems_->Size()) {
    const int node = importedItems_->Node(static_cast<size_t>(item));
    if (window_.TextLength(EditBox::Source) < kSpansAsLongWorkBytes) {
      std::string buffer;
      ask(node, window_.TextView(EditBox::Source, buffer));
    } else {
      // In a big text a question may pass over most of it (the root's value, a value near the
      // end: seconds for hundreds of megabytes): long work, so that the window goes on painting
      // the value just selected. The work does not detach, so the spans are never asked from two
      // threads; what the pass found stays for the next question, also when it was cancelled.
      window_.RunWork([&window = window_, ask, node](LongWork& work) {
        std::string copy;
        std::optional<std::string_view> text = window.SourceForWork();
        if (!text) {
          copy = window.TextForKeeps(EditBox::Source, work.Step());
          if (work.Cancelled()) return;
          text = copy;
        }
        ask(node, *text);
      });
    }
  }
  if (!found->span) {
    window_.SetStatus(StatusPart::Item, {});
    return;
  }
  window_.MarkText(EditBox::Source, found->span->from, found->span->to);
  window_.SetStatus(StatusPart::Item,
                    Gb("位置 ") + std::to_string(found->place.line) + ":" + std::to_string(found->place.column));
}

// A Mode whose engine cannot read the text says so in the status line too, with the place where
// the tree document found the text broken (when the text is the one it read), else the engine's
// own place where it tells one; that place stays marked, not the clicked value. A selection that
// reads the text takes such a notice away again.
void MainCommands::ShowSelectionNotice(const std::string& rejected, Mode mode) {
  if (rejected.empty()) {
    if (selectionNotice_) ShowNotice({});
    selectionNotice_ = false;
    return;
  }
  selectionNotice_ = true;
  const tree::DocError* error = nullptr;
  if (SourceIsImported() && importedItems_->Document().Error().message != tree::DocMessage::None)
    error = &importedItems_->Document().Error();
  window_.SetStatus(StatusPart::Item, {});
  if (error == nullptr) {
    // The tree document read the text: the place is the engine's own, where it can tell one.
    const std::optional<size_t> place = EngineErrorPlace(mode);
    ShowNotice(rejected, StatusTone::Error, place);
    if (!place) window_.MarkText(EditBox::Source, 0, 0);
    return;
  }
  ShowNotice(rejected + Gb("：") + tree::ErrorText(*error), StatusTone::Error,
             static_cast<size_t>(std::max(error->position, 1) - 1));
}

// The hx and E2EE engines read strict JSON only: the place where the text stops being that, or
// for an E2EE store of the other kind (a list for a text starting with "[", a key-value table
// otherwise), its first value. The zy and jy engines tell no place.
std::optional<size_t> MainCommands::EngineErrorPlace(Mode mode) {
  if (mode != Mode::Hx && mode != Mode::E2ee) return std::nullopt;
  const uint64_t revision = window_.TextRevision(EditBox::Source);
  if (enginePlace_.revision == revision && enginePlace_.mode == mode) return enginePlace_.place;
  std::string buffer;
  const std::string_view text = window_.TextView(EditBox::Source, buffer);
  std::optional<size_t> place = standins::CometJson::NotStrictAt(text);
  if (!place && mode == Mode::E2ee) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] != (text.starts_with('[') ? '[' : '{')) place = first;
  }
  enginePlace_ = {revision, mode, place};
  return place;
}

void MainCommands::RecordSelectionShown(int item) {
  shown_ = {item, window_.TextRevision(EditBox::Path), window_.TextRevision(EditBox::Result)};
}

// The innermost value at the offset; a value with no item of its own (a repeated member name
// shows its first value) gives the nearest container that has one.
int MainCommands::ItemAtSourceOffset(size_t offset) {
  const SourceSpans* spans = Spans();
  if (spans == nullptr) return -1;
  std::string buffer;
  const std::string_view source = window_.TextView(EditBox::Source, buffer);
  const std::vector<int32_t>& nodes = importedItems_->Nodes();
  for (int node = spans->InnermostAt(offset, source); node > 0; node = spans->ParentOf(node, source)) {
    const auto found = std::find(nodes.begin(), nodes.end(), node);
    if (found != nodes.end()) return static_cast<int>(found - nodes.begin());
  }
  return -1;
}

// Only picks an item: a value still arriving in the result box goes on, or gives way to the new
// item's value (node selection completes it first when it parses).
void MainCommands::OnSelectItemAtCaret() {
  if (window_.TreeItemCount() == 0 || importedItems_ == nullptr) return;
  if (!SourceIsImported()) {
    ShowNotice(Gb("源文本在导入后已改动，请重新导入"));
    return;
  }
  const int item = ItemAtSourceOffset(window_.CaretOffset(EditBox::Source));
  if (item >= 0) window_.SetCurrentItem(item);  // runs node selection
}

void MainCommands::CopyItemPath(int item, Mode mode) {
  window_.FinishShowingPieces();
  if (item < 0 || item >= window_.TreeItemCount()) return;
  std::string path;
  if (importedItems_ != nullptr) importedItems_->Path(static_cast<size_t>(item), mode, path);
  window_.SetClipboardText(DialectOf(mode).form.rewrite(path, window_.TextRange(EditBox::Source, 0, 1) == "["));
}

void MainCommands::CopyItemPath(int item, const PathForm& form) {
  window_.FinishShowingPieces();
  if (item < 0 || item >= window_.TreeItemCount() || importedItems_ == nullptr) return;
  const std::string path = ItemPathInForm(*importedItems_, static_cast<size_t>(item), form);
  window_.SetClipboardText(form.rewrite(path, window_.TextRange(EditBox::Source, 0, 1) == "["));
}

void MainCommands::CopyItemText(int item, ItemText what) {
  window_.FinishShowingPieces();
  if (item < 0 || item >= window_.TreeItemCount()) return;
  switch (what) {
    case ItemText::ModePath:
    case ItemText::ModeValue:
      // What node selection shows for the item, as it showed it: run again when the item is not
      // current or the boxes were edited since.
      if (window_.CurrentItem() != item) {
        window_.SetCurrentItem(item);
      } else if (shown_.item != item || shown_.path != window_.TextRevision(EditBox::Path) ||
                 shown_.result != window_.TextRevision(EditBox::Result) || shown_.path == 0) {
        OnTreeItemChanged();
      }
      if (shown_.item != item) return;  // node selection was cancelled: nothing to copy
      window_.SetClipboardText(window_.Text(what == ItemText::ModePath ? EditBox::Path : EditBox::Result));
      return;
    case ItemText::Label: window_.SetClipboardText(window_.TreeLabel(item)); return;
    case ItemText::JyPath: CopyItemPath(item, Mode::Jy); return;
    case ItemText::ZyPath: CopyItemPath(item, Mode::Zy); return;
    case ItemText::HxPath: CopyItemPath(item, Mode::Hx); return;
    case ItemText::E2eePath: CopyItemPath(item, Mode::E2ee); return;
  }
}

}  // namespace qoxa::app
