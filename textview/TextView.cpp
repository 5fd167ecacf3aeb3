// Text, caret, selection and edits of the view.
#include "textview/TextView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "textview/ShownText.h"

namespace qoxa::textview {

// advances_ measures one character in the widget's font at the time of the call, taking the
// character as Shown gives it and written as UTF-16 by AppendUnits. layout_ is built from
// document_ and advances_, which are declared before it and so are constructed first; reordering
// these members would hand it unconstructed objects.
TextView::TextView(QWidget* parent)
    : QAbstractScrollArea(parent),
      advances_([this](char32_t c) {
        c = Shown(c);
        QString text;
        AppendUnits(text, c);
        return static_cast<float>(QFontMetricsF(font()).horizontalAdvance(text));
      }),
      layout_(document_, advances_) {
  setAttribute(Qt::WA_InputMethodEnabled, true);
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // No horizontal scrolling: long lines are wrapped at the view's width instead.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAcceptDrops(true);
  setAcceptDrops(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Text, Qt::black);
  setPalette(colours);
  // The scroll bar's arrows and page areas scroll by rows; dragging it jumps by bytes.
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) {
    // A page step moves one row fewer than are visible, so one row stays in view: with 30 visible
    // rows it moves 29, and with one or none it still moves 1. Any other action, such as dragging
    // the slider, returns here without touching the slider.
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: ScrollRows(1); break;
      case QAbstractSlider::SliderSingleStepSub: ScrollRows(-1); break;
      case QAbstractSlider::SliderPageStepAdd: ScrollRows(std::max(1, VisibleRows() - 1)); break;
      case QAbstractSlider::SliderPageStepSub: ScrollRows(-std::max(1, VisibleRows() - 1)); break;
      case QAbstractSlider::SliderToMinimum: SetTop(0); break;
      case QAbstractSlider::SliderToMaximum: SetTop(MaxTop()); break;
      default: return;
    }
    // The slider is set from the byte offset of the new top row, so it stays exact at both ends:
    // with top_ at 1,000,000 and scrollScale_ 16 it goes to 62,500.
    verticalScrollBar()->setSliderPosition(static_cast<int>(top_ / scrollScale_));
  });
  ApplyFont();
}

TextView::~TextView() = default;

// --- text -------------------------------------------------------------------------------------

void TextView::SetText(std::string_view gb18030) { SetText(std::string(gb18030)); }

void TextView::SetText(std::string&& gb18030) {
  // The document takes over the string's storage, and its undo history starts afresh.
  document_.SetText(std::move(gb18030));
  AfterWholeTextSet();
}

void TextView::SetIndexedText(TextDocument::IndexedText&& text) {
  document_.SetIndexedText(std::move(text));
  AfterWholeTextSet();
}

// A new text: caret, selection, scroll and mark go back to its start.
void TextView::AfterWholeTextSet() {
  caret_ = anchor_ = 0;
  caretAtRowEnd_ = false;
  desiredX_ = -1;
  top_ = 0;
  markFrom_ = markTo_ = 0;
  // AfterTextReplaced relays out (raising TextChanged) before it raises CaretMoved, so a listener
  // of CaretMoved sees the new rows.
  AfterTextReplaced();
}

void TextView::SetLongerIndexedText(TextDocument::IndexedText&& longer) {
  document_.SetIndexedText(std::move(longer));
  // Offsets are not mapped and CaretMoved is not raised, since nothing before the old end moved.
  RelayOut();  // every offset kept lies in the text shown before, which begins the longer one
}

std::string TextView::TakeText() {
  std::string text = document_.TakeText();
  // The document is left empty, so every kept offset must return to 0 before the rows are laid out
  // again.
  caret_ = anchor_ = top_ = 0;
  markFrom_ = markTo_ = 0;
  AfterTextReplaced();
  return text;
}

void TextView::AfterTextReplaced() {
  RelayOut();
  emit CaretMoved();
}

// The rows, the extent and the scroll bar anew after the text changed; then a repaint.
void TextView::RelayOut() {
  // The cached rows are dropped and the furthest top row is marked unknown, so the next MaxTop
  // works it out again for the new text.
  layout_.Invalidate();
  maxTopKnown_ = false;
  UpdateGeometry();
  UpdateScrollBar();
  viewport()->update();
  emit TextChanged();
}

std::string TextView::Text() const { return document_.Copy(0, document_.Size()); }

std::string_view TextView::ContiguousText() { return document_.Contiguous(); }

std::string TextView::TextRange(size_t from, size_t to) const {
  // Out-of-range bounds give a shorter or empty string instead of failing: with Size 10, from 12
  // and to 20, both become 10 and the result is empty.
  to = std::min(to, document_.Size());
  return document_.Copy(std::min(from, to), to);
}

std::string TextView::SelectedText() const { return document_.Copy(SelectionStart(), SelectionEnd()); }

void TextView::ReplaceRange(size_t from, size_t to, std::string_view text,
                            const std::function<size_t(size_t)>& mapInside) {
  to = std::min(to, document_.Size());
  from = std::min(from, to);
  // Worked out before the edit, while the cached rows still match the text on screen. It counts
  // rows down from top_ up to VisibleRows; for a caret on the third visible row it gives 2, and -1
  // when the caret is off screen.
  const int rowsAbove = [&] {  // how far down the caret's row is shown, when it is shown
    size_t row = top_;
    const size_t caretRow = CaretRow();
    for (int i = 0; i < VisibleRows(); ++i) {
      if (row == caretRow) return i;
      const auto next = layout_.NextRow(row);
      if (!next) break;
      row = *next;
    }
    return -1;
  }();
  UndoHistory& undo = document_.Undo();
  // When the undo history can fold this range into its last step, the removed bytes are not copied
  // and JoinInside adjusts that step from the range and the new length. Otherwise they are copied
  // now, before Replace overwrites them, and recorded as a JoinPrevious step.
  const bool inside = undo.JoinsInside(from, to);
  std::string removed = inside ? std::string() : document_.Copy(from, to);
  const TextChange change = document_.Replace(from, to, text);
  if (inside) {
    undo.JoinInside(from, to, text.size());
  } else {
    undo.Record(from, std::move(removed), text.size(), EditKind::JoinPrevious);
  }
  // Offsets outside [from, to) move with the text after it. An offset inside goes to mapInside,
  // clamped into the new text, or to its end by default, and is then moved back to a character
  // start. Example: replacing [10, 14) with 6 bytes moves 20 to 22 and, by default, moves 12 to
  // 16.
  const auto map = [&](size_t offset) {
    const size_t inside = mapInside ? std::clamp(mapInside(offset), from, from + text.size()) : from + text.size();
    return document_.CaretStopAtOrBefore(MapThrough(change, offset, inside));
  };
  caret_ = map(caret_);
  anchor_ = map(anchor_);
  // A mark is mapped only when it is not empty; its ends go to the new text's start and end
  // without being moved to character starts.
  if (markTo_ > markFrom_) {
    markFrom_ = MapThrough(change, markFrom_, from);
    markTo_ = MapThrough(change, markTo_, from + text.size());
  }
  // The layout is invalidated before MoveRows and RowStartOf below, so they work on the new text.
  layout_.Invalidate();
  maxTopKnown_ = false;
  if (rowsAbove >= 0) {
    // MoveRows walks back from the caret's new row by the count taken before the edit.
    top_ = layout_.MoveRows(CaretRow(), -rowsAbove);  // the caret stays where the user saw it
  } else {
    // When the caret was off screen, the old top offset is mapped instead and moved back to the
    // start of its row.
    top_ = layout_.RowStartOf(map(top_));
  }
  UpdateGeometry();
  UpdateScrollBar();
  viewport()->update();
  emit TextChanged();
  emit CaretMoved();
}

void TextView::AppendText(std::string_view gb18030) {
  // An empty part returns at once and raises no signal.
  if (gb18030.empty()) return;
  document_.Append(gb18030);
  RelayOut();  // the caret and the selection stay where they were
}

// --- caret and selection ----------------------------------------------------------------------

void TextView::SetSelection(size_t anchor, size_t caret) {
  // Both ends are moved back to character starts, so an offset inside a character or between CR
  // and LF is never kept.
  anchor_ = document_.CaretStopAtOrBefore(anchor);
  caret_ = document_.CaretStopAtOrBefore(caret);
  caretAtRowEnd_ = false;
  desiredX_ = -1;
  // Closing the typing step makes the next keystroke start a new undo step instead of joining the
  // one before the jump.
  document_.Undo().CloseTyping();
  EnsureCaretVisible();
  RestartBlink();
  viewport()->update();
  emit CaretMoved();
}

void TextView::SelectAll() {
  anchor_ = 0;
  caret_ = document_.Size();
  caretAtRowEnd_ = false;
  // SelectAll does not scroll: the caret goes to the end of the text wherever the view is.
  document_.Undo().CloseTyping();
  viewport()->update();
  ExportPrimarySelection();
  emit CaretMoved();
}

void TextView::ClearSelection() {
  // Without a selection nothing changes and no signal is raised.
  if (!HasSelection()) return;
  anchor_ = caret_;
  viewport()->update();
  emit CaretMoved();
}

TextView::LineColumn TextView::LineColumnOf(size_t offset) const {
  // An offset past the end is taken as the end of the text.
  offset = std::min(offset, document_.Size());
  return {document_.LineOf(offset), document_.ColumnOf(offset)};
}

TextView::LineColumn TextView::CaretLineColumn() const { return LineColumnOf(caret_); }

size_t TextView::OffsetOf(LineColumn position) const {
  // A line past the last gives the end of the text; OffsetOfColumn gives the line's end for a
  // column past it.
  if (position.line >= document_.LineCount()) return document_.Size();
  return document_.OffsetOfColumn(position.line, position.column);
}

void TextView::SetMark(size_t from, size_t to) {
  // Each end is clamped on its own and the two are not ordered: when from > to the mark is treated
  // as empty, because every use checks markTo_ > markFrom_.
  markFrom_ = std::min(from, document_.Size());
  markTo_ = std::min(to, document_.Size());
  viewport()->update();
}

void TextView::MoveCaret(size_t offset, bool extend, bool atRowEnd) {
  // The offset is kept as given, so callers pass a character start.
  caret_ = offset;
  if (!extend) anchor_ = offset;
  caretAtRowEnd_ = atRowEnd;
  document_.Undo().CloseTyping();
  EnsureCaretVisible();
  RestartBlink();
  viewport()->update();
  // Only an extended selection is offered as the primary selection; a plain move leaves the old
  // offer in place.
  if (extend) ExportPrimarySelection();
  emit CaretMoved();
}

// The row the caret is drawn on: where a long line breaks, the upper row when it was put there
// from that row (End, a click after the row's text), else the lower one.
size_t TextView::CaretRow() {
  // Example: a line wrapped so that one row ends at byte 1000 and the next starts there. A caret
  // at 1000 put there by End is drawn on the upper row; a caret reached by Right is drawn on the
  // lower one. The upper row must end exactly at the caret and belong to the same line.
  const size_t row = layout_.RowStartOf(caret_);
  if (caretAtRowEnd_ && row == caret_ && row > 0) {
    const auto previous = layout_.PreviousRow(row);
    if (previous && layout_.RowEnd(*previous) == caret_ && document_.LineOf(*previous) == document_.LineOf(row))
      return *previous;
  }
  return row;
}

// --- edits ------------------------------------------------------------------------------------

void TextView::EditByUser(size_t from, size_t to, std::string text, EditKind kind) {
  // The removed bytes are copied before Replace overwrites them, and the new text is passed by
  // move so a whole-text replacement can take over its storage.
  std::string removed = document_.Copy(from, to);
  const TextChange change = document_.Replace(from, to, std::move(text));
  document_.Undo().Record(from, std::move(removed), change.inserted, kind);
  // The caret lands after the inserted bytes, with the selection gone.
  caret_ = anchor_ = from + change.inserted;
  caretAtRowEnd_ = false;
  desiredX_ = -1;
  if (markTo_ > markFrom_) {
    markFrom_ = MapThrough(change, markFrom_, from);
    markTo_ = MapThrough(change, markTo_, from + change.inserted);
  }
  layout_.Invalidate();
  maxTopKnown_ = false;
  // An old top offset inside the replaced range goes to its start, then back to a character start
  // and to the start of its row.
  top_ = layout_.RowStartOf(document_.CaretStopAtOrBefore(MapThrough(change, top_, from)));
  UpdateGeometry();
  EnsureCaretVisible();
  // UpdateScrollBar runs after EnsureCaretVisible, which may move top_, so the slider shows the
  // final position.
  UpdateScrollBar();
  RestartBlink();
  viewport()->update();
  emit TextChanged();
  emit Edited(change.from, change.removed, change.inserted);
  emit CaretMoved();
}

void TextView::AfterUndoOrRedo(const TextChange& change, size_t caret) {
  // The caret chosen by the undo history is moved back to a character start, and any selection is
  // dropped.
  caret_ = anchor_ = document_.CaretStopAtOrBefore(caret);
  caretAtRowEnd_ = false;
  desiredX_ = -1;
  layout_.Invalidate();
  maxTopKnown_ = false;
  top_ = layout_.RowStartOf(document_.CaretStopAtOrBefore(MapThrough(change, top_, change.from)));
  UpdateGeometry();
  EnsureCaretVisible();
  UpdateScrollBar();
  viewport()->update();
  emit TextChanged();
  emit Edited(change.from, change.removed, change.inserted);
  emit CaretMoved();
}

bool TextView::Undo() {
  // Returns false without any signal when there is nothing to undo.
  if (!document_.Undo().CanUndo()) return false;
  size_t caret = caret_;
  // The history reverts the document and sets `caret` to where the caret belongs after the step.
  const TextChange change = document_.Undo().Undo(document_, caret);
  AfterUndoOrRedo(change, caret);
  return true;
}

bool TextView::Redo() {
  if (!document_.Undo().CanRedo()) return false;
  size_t caret = caret_;
  const TextChange change = document_.Undo().Redo(document_, caret);
  AfterUndoOrRedo(change, caret);
  return true;
}

void TextView::Copy() {
  if (!HasSelection()) return;
  // scratch holds the bytes when Range cannot return them in place; it must outlive the view,
  // which is converted in the same statement.
  std::string scratch;
  QGuiApplication::clipboard()->setText(ToQString(document_.Range(SelectionStart(), SelectionEnd(), scratch)));
}

void TextView::Cut() {
  if (!HasSelection()) return;
  // Copy runs first, while the selection still exists; DeleteSelection then removes it as one Edit
  // step.
  Copy();
  DeleteSelection();
}

void TextView::Paste() {
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  // The clipboard's text, converted to GB18030, replaces the selection as an Edit step, which does
  // not join the typing before it.
  InsertText(ToGb(text), EditKind::Edit);
}

void TextView::DeleteSelection() {
  if (HasSelection()) InsertText({}, EditKind::Edit);
}

QMenu* TextView::CreateContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  // The entry shows the first binding that the owner has not taken, or none. Example: undo bound
  // to Ctrl+Z and Alt+Backspace with Ctrl+Z taken shows Alt+Backspace. The enabled state is fixed
  // when the menu is made.
  const auto addWithKeys = [&](const char* text, const QList<QKeySequence>& bindings, bool enabled, auto action) {
    QAction* item = menu->addAction(QString::fromUtf8(text));
    for (const QKeySequence& keys : bindings) {
      if (keysTakenByOwner_.contains(keys)) continue;
      item->setShortcut(keys);
      break;
    }
    item->setEnabled(enabled);
    connect(item, &QAction::triggered, this, action);
  };
  const auto add = [&](const char* text, QKeySequence::StandardKey standard, bool enabled, auto action) {
    addWithKeys(text, QKeySequence::keyBindings(standard), enabled, action);
  };
  // Custom undo and redo keys, when set, take the place of the platform's standard ones in the
  // menu too.
  addWithKeys("撤销(&U)", undoKeys_.isEmpty() ? QKeySequence::keyBindings(QKeySequence::Undo) : undoKeys_,
              document_.Undo().CanUndo(), [this] { Undo(); });
  addWithKeys("重做(&R)", redoKeys_.isEmpty() ? QKeySequence::keyBindings(QKeySequence::Redo) : redoKeys_,
              document_.Undo().CanRedo(), [this] { Redo(); });
  menu->addSeparator();
  add("剪切(&T)", QKeySequence::Cut, HasSelection(), [this] { Cut(); });
  add("复制(&C)", QKeySequence::Copy, HasSelection(), [this] { Copy(); });
  add("粘贴(&P)", QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(), [this] { Paste(); });
  add("删除(&D)", QKeySequence::Delete, HasSelection(), [this] { DeleteSelection(); });
  menu->addSeparator();
  add("全选(&A)", QKeySequence::SelectAll, document_.Size() > 0, [this] { SelectAll(); });
  return menu;
}

}  // namespace qoxa::textview
