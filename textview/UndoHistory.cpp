/*
 * Records edits as undo steps that hold each edit's start, the bytes it removed and the length it
 * inserted; the inserted bytes are copied only when a step is undone, so that Redo can put them
 * back. A step marked joined is undone and redone with the steps before it, back to the nearest
 * unjoined one. Adjacent typing grows one step. held_ counts the bytes kept in both stacks, and
 * Trim drops the oldest groups once it exceeds kMaxHeldBytes.
 */
#include "textview/UndoHistory.h"

#include <utility>

#include "textview/TextDocument.h"

namespace qoxa::textview {

void UndoHistory::Clear() {
  undo_.clear();
  redo_.clear();
  held_ = 0;
  typingOpen_ = false;
}

void UndoHistory::Record(size_t from, std::string removed, size_t inserted, EditKind kind) {
  // Any new edit ends the redo history and releases its bytes.
  for (const Step& step : redo_) held_ -= step.removed.size() + step.inserted.size();
  redo_.clear();
  if (kind == EditKind::JoinPrevious) {
    if (undo_.empty()) return;  // nothing of the user's to join
    if (JoinsInside(from, from + removed.size())) {
      JoinInside(from, from + removed.size(), inserted);
      return;
    }
  }
  // Typing right after the last typing step extends it: from 10 with length 3, a byte typed at 13
  // makes the length 4.
  if (kind == EditKind::Typing && typingOpen_ && removed.empty() && !undo_.empty()) {
    Step& last = undo_.back();
    if (!last.joined && last.from + last.insertedLength == from) {
      last.insertedLength += inserted;
      return;
    }
  }
  typingOpen_ = kind == EditKind::Typing;
  held_ += removed.size();
  undo_.push_back(Step{from, std::move(removed), inserted, {}, kind == EditKind::JoinPrevious});
  Trim();
}

// An edit inside what the user's step inserted changes only what that step inserted: undoing the
// step removes it all the same, so the bytes the edit replaced need not be kept.
bool UndoHistory::JoinsInside(size_t from, size_t to) const {
  if (undo_.empty()) return false;
  const Step& last = undo_.back();
  // Last step at 10 with length 5 covers 10..15, so an edit of 12..14 is inside it.
  return from >= last.from && to <= last.from + last.insertedLength;
}

void UndoHistory::JoinInside(size_t from, size_t to, size_t inserted) {
  for (const Step& step : redo_) held_ -= step.removed.size() + step.inserted.size();
  redo_.clear();
  Step& last = undo_.back();
  // Replacing 2 of 5 inserted bytes with 3 gives a length of 6.
  last.insertedLength = last.insertedLength - (to - from) + inserted;
}

void UndoHistory::Trim() {
  // At least one step is kept. The joined steps after a dropped head go with it, so no group is
  // left without its first step.
  while (held_ > kMaxHeldBytes && undo_.size() > 1) {
    held_ -= undo_.front().removed.size();
    undo_.pop_front();
    while (!undo_.empty() && undo_.front().joined) {
      held_ -= undo_.front().removed.size();
      undo_.pop_front();
    }
  }
}

TextChange UndoHistory::Undo(TextDocument& document, size_t& caret) {
  typingOpen_ = false;
  TextChange total;
  bool first = true;
  while (!undo_.empty()) {
    Step step = std::move(undo_.back());
    undo_.pop_back();
    // The bytes this step inserted are copied before being replaced, so Redo can restore them.
    step.inserted = document.Copy(step.from, step.from + step.insertedLength);
    document.Replace(step.from, step.from + step.insertedLength, step.removed);
    const TextChange change{step.from, step.insertedLength, step.removed.size()};
    total = first ? change : Compose(total, change);
    first = false;
    caret = step.from + step.removed.size();
    held_ += step.inserted.size();
    const bool joined = step.joined;
    redo_.push_back(std::move(step));
    // Steps are undone from the back through the joined ones, stopping after the group's unjoined
    // first step.
    if (!joined) break;
  }
  return total;
}

TextChange UndoHistory::Redo(TextDocument& document, size_t& caret) {
  typingOpen_ = false;
  TextChange total;
  bool first = true;
  // A group is redone from its first step: the one that is not joined, then those joined to it.
  while (!redo_.empty()) {
    Step step = std::move(redo_.back());
    redo_.pop_back();
    document.Replace(step.from, step.from + step.removed.size(), step.inserted);
    const TextChange change{step.from, step.removed.size(), step.inserted.size()};
    total = first ? change : Compose(total, change);
    first = false;
    caret = step.from + step.inserted.size();
    held_ -= step.inserted.size();
    // The redone bytes are back in the document, so the copy is freed.
    std::string().swap(step.inserted);
    undo_.push_back(std::move(step));
    if (redo_.empty() || !redo_.back().joined) break;
  }
  return total;
}

}  // namespace qoxa::textview
