#pragma once
// The text of a text view and what is kept about it: the bytes (GB18030) in a gap buffer, the
// line starts, the lexer checkpoints of long lines and the undo history. Every edit updates them
// by what it changed. No Qt here: the widget draws and edits through this class.
//
// Positions are byte offsets. A caret position is a character start and never lies between the
// CR and the LF of a line end.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "textview/LexCheckpoints.h"
#include "textview/LineIndex.h"
#include "textview/TextBuffer.h"
#include "textview/TextChange.h"
#include "textview/UndoHistory.h"

namespace qoxa::textview {

class TextDocument {
 public:
  // A long line is laid out in segments of about this many bytes: each begins at a byte that
  // always starts a character (found near a multiple of this size from the line's start, by
  // looking at the bytes there only), so any part of a line can be laid out without the rest.
  static constexpr size_t kSegmentBytes = 1u << 16;

  struct Segment {
    size_t line = 0;
    size_t lineStart = 0;
    size_t lineEnd = 0;  // where the line's text ends (before its line end)
    size_t start = 0;
    size_t end = 0;
  };

  size_t Size() const { return buffer_.Size(); }
  unsigned char At(size_t i) const { return buffer_.At(i); }
  std::string Copy(size_t from, size_t to) const { return buffer_.Copy(from, to); }
  std::string_view Range(size_t from, size_t to, std::string& scratch) const {
    return buffer_.Range(from, to, scratch);
  }
  std::string_view Contiguous() { return buffer_.Contiguous(); }

  // A text the user edits: a whole text taken over gets the room for edits at once (one copy when
  // it is set, rather than a pause at the first key in a big text).
  void SetRoomForEdits(bool room) { roomForEdits_ = room; }
  // Replaces the whole text; the undo history starts afresh.
  void SetText(std::string&& text);
  // A whole text with its line starts found, made on any thread (a pass over every byte) and
  // taken over by SetIndexedText without another pass.
  struct IndexedText {
    TextBuffer buffer;
    LineIndex lines;
  };
  static IndexedText IndexText(std::string&& text, bool roomForEdits);
  bool RoomForEdits() const { return roomForEdits_; }
  // SetText of a text indexed before.
  void SetIndexedText(IndexedText&& text);
  std::string TakeText();
  // Bytes [from, to) become `text`; nothing is recorded for undo (see UndoHistory). A text that
  // replaces the whole text is taken over when it is passed by move.
  TextChange Replace(size_t from, size_t to, std::string_view text);
  TextChange Replace(size_t from, size_t to, std::string&& text);
  // Adds `text` at the end (as Replace there, with the buffer grown for more to follow).
  TextChange Append(std::string_view text);

  size_t LineCount() const { return lines_.LineCount(); }
  size_t LineOf(size_t offset) const { return lines_.LineOf(offset); }
  size_t LineStart(size_t line) const { return lines_.LineStart(line); }
  // Where the line's text ends: before its CR, LF or CR LF (the text's end for the last line).
  size_t LineEnd(size_t line) const;
  // The text's usual line end: that of its first line, or LF when it has none.
  std::string_view LineBreak() const;

  Segment SegmentAt(size_t offset) const;

  // The character start at or before `offset`, never between CR and LF.
  size_t CaretStopAtOrBefore(size_t offset) const;
  size_t NextCaretStop(size_t offset) const;
  size_t PreviousCaretStop(size_t offset) const;
  // Characters from the line's start to `offset` (a character start).
  size_t ColumnOf(size_t offset) const;
  // The offset of the given character of the line (its end when the line is shorter).
  size_t OffsetOfColumn(size_t line, size_t column) const;

  // The lexer state at a character start at or before `offset` near it (a line start or a
  // checkpoint), lexing at most `budget` bytes to find it; nothing when that is not enough.
  std::optional<LexCheckpoints::Point> LexStartBefore(size_t offset, size_t budget = SIZE_MAX);
  // About how many bytes LexStartBefore(offset) would lex (0: none).
  size_t BytesToLexBefore(size_t offset) const;

  UndoHistory& Undo() { return undo_; }
  size_t MemoryBytes() const;

 private:
  // The first byte that always starts a character in [from, to), or `to`.
  size_t SyncByteIn(size_t from, size_t to) const;
  size_t KnownCharStartAtOrBefore(size_t offset) const;

  TextBuffer buffer_;
  bool roomForEdits_ = false;
  LineIndex lines_;
  LexCheckpoints checkpoints_;
  UndoHistory undo_;
};

}  // namespace qoxa::textview
