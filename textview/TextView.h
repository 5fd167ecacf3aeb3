#pragma once
// A multi-line text view for JSON of any size: the source box and the result box.
//
// It holds the text once, as the GB18030 bytes the commands exchange (no conversion when a
// command sets or reads a text; a character takes one to four bytes, at most two per UTF-16 unit
// shown), and draws only the rows on screen. Long lines are wrapped at the view's width, and a
// row is laid out from the segment of its line that holds it (see RowLayout), so a paint, a
// scroll, a click or a keystroke costs the same in a line of fifty bytes and in one of fifty
// million. The vertical scroll bar measures the text in bytes: exact enough to jump anywhere,
// and it reaches both ends; the arrows, the wheel and the keys scroll by rows.
//
// Positions in the interface are byte offsets into the text; the line and column forms count
// lines and characters from 0.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "textview/AdvanceTable.h"
#include "textview/JsonLexer.h"
#include "textview/RowLayout.h"
#include "textview/TextDocument.h"

class QMenu;

namespace qoxa::textview {

class TextView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  struct LineColumn {
    size_t line = 0;
    size_t column = 0;  // characters from the line's start
  };

  explicit TextView(QWidget* parent = nullptr);
  ~TextView() override;

  // The whole text. Setting it puts the caret at the start, shows the first row and starts the
  // undo history afresh; the string's storage is taken over when it is passed by move.
  void SetText(std::string_view gb18030);
  void SetText(std::string&& gb18030);
  std::string Text() const;
  // The text in one piece without a copy; valid until the next change.
  std::string_view ContiguousText();
  // Hands the text over and leaves the view empty.
  std::string TakeText();
  size_t Length() const { return document_.Size(); }
  size_t LineCount() const { return document_.LineCount(); }
  std::string TextRange(size_t from, size_t to) const;

  // An edit by the program: bytes [from, to) become `text`. The caret, the selection and the
  // scroll position stay on the same text: offsets after the range move with it, offsets inside
  // it go to mapInside(offset) (by default to the end of the new text). For the undo history the
  // edit belongs to the user's last step. Raises TextChanged, not Edited.
  void ReplaceRange(size_t from, size_t to, std::string_view text, const std::function<size_t(size_t)>& mapInside = {});
  // The program's text written in parts: adds the next part at the end. The caret, the selection
  // and the scroll position stay, and the undo history records nothing (the parts make one text
  // set by the program). Raises TextChanged.
  void AppendText(std::string_view gb18030);

  size_t CaretOffset() const { return caret_; }
  size_t AnchorOffset() const { return anchor_; }
  bool HasSelection() const { return caret_ != anchor_; }
  size_t SelectionStart() const { return std::min(caret_, anchor_); }
  size_t SelectionEnd() const { return std::max(caret_, anchor_); }
  std::string SelectedText() const;
  // Selects [anchor, caret] (moved to character starts) and scrolls the caret into view.
  void SetSelection(size_t anchor, size_t caret);
  void SelectAll();
  // Drops the selection; the caret stays where it is.
  void ClearSelection();
  LineColumn CaretLineColumn() const;
  LineColumn LineColumnOf(size_t offset) const;
  size_t OffsetOf(LineColumn position) const;
  // Scrolls as little as needed to show the row that holds `offset`.
  void ScrollToShow(size_t offset);
  // The start of the first row shown.
  size_t TopOffset() const { return top_; }
  // Highlights [from, to) apart from the selection (an empty range removes it).
  void SetMark(size_t from, size_t to);
  size_t MarkFrom() const { return markFrom_; }
  size_t MarkTo() const { return markTo_; }

  void SetLineNumbersVisible(bool visible);
  // Dark colours: a dark page with JSON colours that read well on it; else (the default) a white
  // page with black text.
  void SetDarkColours(bool dark);
  bool DarkColours() const { return dark_; }

  bool Undo();
  bool Redo();
  void Cut();
  void Copy();
  void Paste();
  void DeleteSelection();
  // The context menu (in Chinese): undo, redo, cut, copy, paste, delete, select all. The caller
  // owns it and may add entries.
  QMenu* CreateContextMenu(QWidget* parent);
  // Keys the owner handles itself before the view sees them (the source box's Ctrl+Z): the
  // context menu shows an entry's first other binding (undo's Alt+Backspace) or none.
  void SetKeysTakenByOwner(QList<QKeySequence> keys) { keysTakenByOwner_ = std::move(keys); }
  // Keys of undo and redo in place of the platform's standard ones (for an owner that takes
  // Ctrl+Z): only these run them, and the context menu shows the first of each.
  void SetUndoRedoKeys(QList<QKeySequence> undo, QList<QKeySequence> redo) {
    undoKeys_ = std::move(undo);
    redoKeys_ = std::move(redo);
  }
  // A box mostly edited by the user (see TextDocument::SetRoomForEdits).
  void SetRoomForEdits(bool room) { document_.SetRoomForEdits(room); }
  bool RoomForEdits() const { return document_.RoomForEdits(); }
  // The text made longer by a text indexed on another thread that begins with the text shown:
  // the caret, the selection, the marks and the scroll position stay, as after AppendText.
  void SetLongerIndexedText(TextDocument::IndexedText&& longer);
  // SetText of a text indexed on another thread (TextDocument::IndexText with RoomForEdits()):
  // the view only takes it over.
  void SetIndexedText(TextDocument::IndexedText&& text);

  // What the view holds: text, hole of the gap buffer, line index, checkpoints, undo bytes.
  size_t MemoryBytes() const { return document_.MemoryBytes(); }

  // For input methods (and tests): the caret's rectangle, the text around it and so on.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 signals:
  // The user changed the text (typing, deleting, pasting, dropping, an input method, undo):
  // bytes [from, from + removed) became [from, from + inserted).
  void Edited(size_t from, size_t removed, size_t inserted);
  // The text changed, by the user or by the program.
  void TextChanged();
  // The caret or the selection moved.
  void CaretMoved();
  // The context menu is about to be shown: the owner may add entries to it.
  void ContextMenuAboutToShow(QMenu* menu);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // One row as drawn: its UTF-16 text and, for each unit, the byte offset (from the row's start)
  // of the character it belongs to; one more entry gives the row's length.
  struct RowText {
    size_t start = 0;
    size_t end = 0;
    QString text;
    std::vector<uint32_t> unitOffsets;
    int UnitOf(size_t offset) const;
  };
  struct Hit {
    size_t offset = 0;
    bool atRowEnd = false;  // shown at the end of the upper of two rows that meet there
  };

  void AfterTextReplaced();
  void AfterWholeTextSet();
  void RelayOut();
  void ApplyFont();
  void UpdateGeometry();
  void UpdateScrollBar();
  size_t MaxTop();
  int VisibleRows() const;
  int TextLeft() const;
  RowText BuildRow(size_t rowStart);
  // Lays out a row, with its colours when `lexBudget` is given: the bytes the lexer may still run
  // to find them, less what it ran.
  void LayOutRow(const RowText& row, QTextLayout& layout, size_t* lexBudget);
  Hit HitAt(QPointF position);
  size_t CaretRow();
  qreal XOfOffsetInRow(size_t rowStart, size_t offset);
  size_t OffsetAtXInRow(size_t rowStart, qreal x, bool& atRowEnd);

  // An edit by the user; the text is taken over when it replaces the whole text.
  void EditByUser(size_t from, size_t to, std::string text, EditKind kind);
  void InsertText(std::string text, EditKind kind) {
    EditByUser(SelectionStart(), SelectionEnd(), std::move(text), kind);
  }
  void AfterUndoOrRedo(const TextChange& change, size_t caret);
  void MoveCaret(size_t offset, bool extend, bool atRowEnd = false);
  void MoveVertically(long rows, bool extend);
  void ScrollRows(long rows);
  void StartDragOfSelection();
  void SetTop(size_t rowStart);
  void EnsureCaretVisible();
  size_t WordStart(size_t offset) const;
  size_t WordEnd(size_t offset) const;
  void SelectWordAt(size_t offset);
  void RestartBlink();
  void ExportPrimarySelection();
  bool DeleteWithKey(QKeyEvent* event);
  bool NavigateWithKey(QKeyEvent* event);

  TextDocument document_;
  AdvanceTable advances_;
  RowLayout layout_;

  size_t caret_ = 0;
  size_t anchor_ = 0;
  bool caretAtRowEnd_ = false;  // the caret sits where a long line breaks: show it on the upper row
  qreal desiredX_ = -1;         // the column kept by vertical moves (-1: take the caret's)
  size_t top_ = 0;              // the start of the first row shown
  size_t maxTop_ = 0;
  bool maxTopKnown_ = false;
  size_t scrollScale_ = 1;  // bytes per scroll-bar step
  bool settingScrollBar_ = false;
  size_t markFrom_ = 0;
  size_t markTo_ = 0;

  bool lineNumbers_ = false;
  bool dark_ = false;
  int marginWidth_ = 0;
  int rowHeight_ = 16;
  int ascent_ = 12;
  qreal tabWidth_ = 32;

  QString preedit_;
  int preeditCursor_ = 0;
  QList<QTextLayout::FormatRange> preeditFormats_;

  QBasicTimer blinkTimer_;
  bool caretShown_ = true;
  QBasicTimer autoScrollTimer_;
  QBasicTimer lexTimer_;  // runs while rows on screen wait for their colours
  QPointF lastMousePosition_;
  bool selectingWithMouse_ = false;
  // A press inside the selection: moving far enough drags the selected text out; a release
  // without a drag puts the caret where the press was.
  bool dragCandidate_ = false;
  QPointF dragPressPosition_;
  int wheelRemainder_ = 0;
  QList<QKeySequence> keysTakenByOwner_;
  QList<QKeySequence> undoKeys_;  // empty: the platform's standard keys
  QList<QKeySequence> redoKeys_;
};

}  // namespace qoxa::textview
