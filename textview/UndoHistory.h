#pragma once
// The undo and redo steps of a text view. A step keeps the bytes an edit removed; the bytes it
// inserted are still in the text and are taken back only when the step is undone, so typing and
// pasting cost no copy. Keystrokes typed in a row form one step; an edit the program makes right
// after the user's (such as decoding what was typed) joins the user's step, and costs no copy
// either when it lies inside what that step inserted.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "textview/TextChange.h"

namespace qoxa::textview {

class TextDocument;

enum class EditKind {
  Typing,        // one typed character or input-method commit; joins the typing before it
  Edit,          // any other edit by the user: a step of its own
  JoinPrevious,  // an edit by the program that belongs to the user's last step
};

class UndoHistory {
 public:
  // Bytes [from, from + removed.size()) were replaced by `inserted` bytes.
  void Record(size_t from, std::string removed, size_t inserted, EditKind kind);
  // Whether a program's edit of [from, to) lies inside what the user's last step inserted; it then
  // joins that step through JoinInside, without a copy of the bytes it replaces.
  bool JoinsInside(size_t from, size_t to) const;
  void JoinInside(size_t from, size_t to, size_t inserted);
  void Clear();
  // Ends the running typing step (the caret moved away, for example).
  void CloseTyping() { typingOpen_ = false; }

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // Reverts (or repeats) the last step group on the document; answers the change made and the
  // caret the group leaves.
  TextChange Undo(TextDocument& document, size_t& caret);
  TextChange Redo(TextDocument& document, size_t& caret);

  size_t HeldBytes() const { return held_; }

 private:
  struct Step {
    size_t from = 0;
    std::string removed;
    size_t insertedLength = 0;
    std::string inserted;  // filled while the step waits to be redone
    bool joined = false;   // belongs to the step before it
  };
  static constexpr size_t kMaxHeldBytes = 128u << 20;

  void Trim();

  std::deque<Step> undo_;
  std::vector<Step> redo_;
  size_t held_ = 0;
  bool typingOpen_ = false;
};

}  // namespace qoxa::textview
