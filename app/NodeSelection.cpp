// Node selection: the current item's path in the dialect of the checked Mode, and the value the
// Mode's own engine finds there in the current source text (each dialect's `select`).
//
// The path box is the working copy of the path: every rewriting step reads it, changes the text
// and writes it back. The engines' parses of the source text come from the selection cache,
// which parses again whenever the text or the engine differs from the last selection.
#include <optional>
#include <string>

#include "app/Dialect.h"
#include "app/MainCommands.h"

namespace qoxa::app {

// The first selection of a Mode on a text parses it, which is long work for a big text: it runs
// before anything changes, and when the user cancels it the item current before becomes current
// again (without node selection) and the boxes stay as they were.
void MainCommands::OnTreeItemChanged() {
  if (restoringItem_) return;
  const int clicked = window_.CurrentItem();
  const std::optional<Mode> mode = CheckedModeOf(window_);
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
  const int before = itemBeforeSelection_;
  itemBeforeSelection_ = current;
  if (current < 0) return;
  // A lookup the user cancels (jy's run as long work) leaves the path box and the current item as
  // before the click.
  const std::string pathBefore = window_.Text(EditBox::Path);
  pathTable_.At(static_cast<size_t>(current), pathBuffer_);
  window_.SetText(EditBox::Path, pathBuffer_);

  if (mode) {
    std::optional<std::string> answered = DialectOf(*mode).select(window_, selectionCache_);
    if (!answered) {
      window_.SetText(EditBox::Path, pathBefore);
      itemBeforeSelection_ = before;
      restoringItem_ = true;
      window_.SetCurrentItem(before < window_.TreeItemCount() ? before : -1);
      restoringItem_ = false;
      return;
    }
    ShowSelectionNotice(*answered, *mode);
  }
  RecordSelectionShown(current);
  // When the engine could not read the text, the mark stays where its notice put it (the place
  // of the error), not on a value the engine never read.
  if (selectionNotice_) return;
  MarkItemInSource(current);
}

}  // namespace qoxa::app
