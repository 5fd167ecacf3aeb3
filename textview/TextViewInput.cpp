// What the user does to the view: keys, input methods, the mouse, dragged text, focus.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>

#include "textview/ShownText.h"
#include "textview/TextView.h"

namespace qoxa::textview {

namespace {

// Limits the cost of a word search in a huge line: in fifty megabytes of digits a double-click
// selects at most 4096 bytes each side of the click.
constexpr size_t kWordLimit = 4096;  // a double-click selects at most this far each way
// Each side of the caret is capped at this many bytes and stays within the caret's line.
constexpr size_t kImeContext = 256;  // bytes of text around the caret given to an input method
// Rows scrolled per wheel notch of 120 units of angle.
constexpr int kWheelRows = 3;

// Whether the key is one of `keys`, or of the standard binding when `keys` is empty.
bool IsUndoKey(QKeyEvent* event, const QList<QKeySequence>& keys, QKeySequence::StandardKey standard) {
  // With no custom keys the platform's binding is matched through QKeyEvent's comparison with the
  // standard key; custom keys must match the exact key and modifiers.
  if (keys.isEmpty()) return event == standard;
  const QKeySequence pressed(event->keyCombination());
  return keys.contains(pressed);
}
// Bytes the background lexer may run per call on each timer tick.
constexpr size_t kLexBytesPerSlice = 1u << 20;  // what the background lexer does between two events (about 2 ms)

enum class CharClass { Space, Word, Other };

CharClass ClassOf(unsigned char b) {
  // Classes are given per byte, with no decoding.
  if (b == ' ' || b == '\t' || b == '\r' || b == '\n') return CharClass::Space;
  // A byte at or above 0x80 counts as a word byte, so a run of non-ASCII characters is taken as a
  // word. Letters are matched after OR-ing in 0x20, which lowers 'A' (0x41) to 'a' (0x61).
  if (b >= 0x80 || b == '_' || (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z'))
    return CharClass::Word;
  return CharClass::Other;
}

}  // namespace

// --- keys -------------------------------------------------------------------------------------

size_t TextView::WordStart(size_t offset) const {
  const size_t line = document_.LineOf(offset);
  // The search floor is the line's start or kWordLimit bytes back, whichever is later, so a word
  // never crosses a line end.
  const size_t floor = std::max(document_.LineStart(line), offset > kWordLimit ? offset - kWordLimit : 0);
  if (offset <= floor) return offset;
  // The class of the byte just before the offset decides what run is walked back over: letters,
  // spaces or punctuation. Example: in "ab  cd", offset 4 walks back over the two spaces to 2.
  const CharClass kind = ClassOf(document_.At(offset - 1));
  size_t at = offset;
  while (at > floor && ClassOf(document_.At(at - 1)) == kind) --at;
  // The scan goes byte by byte and may stop inside a multi-byte character, so the result is moved
  // back to a character start.
  return document_.CaretStopAtOrBefore(at);
}

size_t TextView::WordEnd(size_t offset) const {
  // The end is the line's end or kWordLimit bytes on, whichever is sooner.
  const size_t end = std::min(document_.LineEnd(document_.LineOf(offset)), offset + kWordLimit);
  if (offset >= end) return offset;
  const CharClass kind = ClassOf(document_.At(offset));
  size_t at = offset;
  while (at < end && ClassOf(document_.At(at)) == kind) ++at;
  return at;
}

void TextView::SelectWordAt(size_t offset) {
  const size_t lineEnd = document_.LineEnd(document_.LineOf(offset));
  size_t from = offset;
  size_t to = offset;
  // Inside the line the word runs forward from the offset, and runs back only when the byte before
  // it has the same class. Example: in "foo bar", offset 4 ('b') follows a space, so [4, 7) is
  // selected. At the line's end the run before it is selected instead; on an empty line nothing
  // is.
  if (offset < lineEnd) {
    to = WordEnd(offset);
    from =
        offset > 0 && ClassOf(document_.At(offset - 1)) == ClassOf(document_.At(offset)) ? WordStart(offset) : offset;
  } else if (offset > document_.LineStart(document_.LineOf(offset))) {
    from = WordStart(offset);
  }
  anchor_ = from;
  caret_ = to;
  caretAtRowEnd_ = false;
  EnsureCaretVisible();
  viewport()->update();
  ExportPrimarySelection();
  emit CaretMoved();
}

void TextView::MoveVertically(long rows, bool extend) {
  const size_t row = CaretRow();
  // The x of the first vertical move is kept, so repeated Up or Down come back to the same column
  // after passing a shorter row.
  if (desiredX_ < 0) desiredX_ = XOfOffsetInRow(row, caret_);
  const size_t target = layout_.MoveRows(row, rows);
  // Already on the first or last row: go to the text's start or end.
  if (target == row) {
    // Already on the first or last row: go to the text's start or end.
    MoveCaret(rows < 0 ? 0 : document_.Size(), extend);
    return;
  }
  const qreal x = desiredX_;
  bool atRowEnd = false;
  const size_t offset = OffsetAtXInRow(target, x, atRowEnd);
  MoveCaret(offset, extend, atRowEnd);
  // MoveCaret leaves desiredX_ as it is; it is set again here so the next vertical move keeps this
  // x.
  desiredX_ = x;
}

bool TextView::NavigateWithKey(QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  // A plain Left or Right with a selection only moves to the selection's near or far edge.
  const bool collapse = HasSelection() && !shift;
  switch (event->key()) {
    case Qt::Key_Left:
      if (ctrl) {
        size_t at = caret_;
        // At a line's start, Ctrl+Left first steps back over the line end (CR LF as one stop), so
        // it lands at the start of the last run on the line above.
        at = WordStart(at == document_.LineStart(document_.LineOf(at)) ? document_.PreviousCaretStop(at) : at);
        if (at > 0 && ClassOf(document_.At(at)) == CharClass::Space && at == caret_) at = WordStart(at);
        MoveCaret(at, shift);
      } else {
        MoveCaret(collapse ? SelectionStart() : document_.PreviousCaretStop(caret_), shift);
      }
      return true;
    case Qt::Key_Right:
      if (ctrl) {
        // Ctrl+Right goes to the end of the current run; at a line's end WordEnd does not move, so
        // one stop crosses the line end. Spaces and tabs after the run are skipped too, stopping
        // at CR or LF. Example: "foo  bar" from 0 goes to 3, then to 5.
        size_t at = WordEnd(caret_);
        if (at == caret_) at = document_.NextCaretStop(caret_);
        while (at < document_.Size() && ClassOf(document_.At(at)) == CharClass::Space && document_.At(at) != '\r' &&
               document_.At(at) != '\n') {
          ++at;
        }
        MoveCaret(at, shift);
      } else {
        MoveCaret(collapse ? SelectionEnd() : document_.NextCaretStop(caret_), shift);
      }
      return true;
    case Qt::Key_Up: MoveVertically(-1, shift); return true;
    case Qt::Key_Down: MoveVertically(1, shift); return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      // A page is one row fewer than are visible: with 40 visible rows, 39.
      const long rows = std::max(1, VisibleRows() - 1) * (event->key() == Qt::Key_PageUp ? -1 : 1);
      const size_t oldTop = top_;
      ScrollRows(rows);
      // When the view cannot scroll any further, the caret moves instead, up to the text's start
      // or end on the first or last row.
      if (top_ == oldTop) {
        MoveVertically(rows, shift);
      } else {
        // Otherwise the caret moves by as many rows as the view, keeping its x, so it stays at the
        // same place on the screen.
        const qreal x = desiredX_ >= 0 ? desiredX_ : XOfOffsetInRow(CaretRow(), caret_);
        bool atRowEnd = false;
        const size_t offset = OffsetAtXInRow(layout_.MoveRows(CaretRow(), rows), x, atRowEnd);
        MoveCaret(offset, shift, atRowEnd);
        desiredX_ = x;
      }
      return true;
    }
    // Home goes to the start of the caret's row, not of its line.
    case Qt::Key_Home: MoveCaret(ctrl ? 0 : CaretRow(), shift); return true;
    case Qt::Key_End:
      if (ctrl) {
        MoveCaret(document_.Size(), shift);
      } else {
        const size_t row = CaretRow();
        const size_t end = layout_.RowEnd(row);
        // On a wrapped row that ends before its line's end, the caret is drawn at the end of this
        // row, not at the start of the next.
        MoveCaret(end, shift, end < document_.LineEnd(document_.LineOf(row)));
      }
      return true;
    default: return false;
  }
}

bool TextView::DeleteWithKey(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (event->key() == Qt::Key_Backspace) {
    if (HasSelection()) {
      DeleteSelection();
    } else if (caret_ > 0) {
      // When WordStart cannot move (at a line's start or at its search floor), one caret stop is
      // removed instead, so a CR LF goes as a single unit.
      const size_t from = ctrl ? WordStart(caret_) : document_.PreviousCaretStop(caret_);
      EditByUser(from == caret_ ? document_.PreviousCaretStop(caret_) : from, caret_, {}, EditKind::Edit);
    }
    // The key is taken even when there is nothing to remove, at the start or end of the text.
    return true;
  }
  if (event->key() == Qt::Key_Delete) {
    if (HasSelection()) {
      DeleteSelection();
    } else if (caret_ < document_.Size()) {
      const size_t to = ctrl ? WordEnd(caret_) : document_.NextCaretStop(caret_);
      EditByUser(caret_, to == caret_ ? document_.NextCaretStop(caret_) : to, {}, EditKind::Edit);
    }
    return true;
  }
  return false;
}

void TextView::keyPressEvent(QKeyEvent* event) {
  // Standard commands are matched first, so for example Ctrl+C is never typed as text.
  if (event == QKeySequence::Copy) {
    Copy();
  } else if (event == QKeySequence::Cut) {
    Cut();
  } else if (event == QKeySequence::Paste) {
    Paste();
  } else if (event == QKeySequence::SelectAll) {
    SelectAll();
  } else if (IsUndoKey(event, undoKeys_, QKeySequence::Undo)) {
    Undo();
  } else if (IsUndoKey(event, redoKeys_, QKeySequence::Redo)) {
    Redo();
  } else if (NavigateWithKey(event) || DeleteWithKey(event)) {
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // A new line gets the text's own line end, so Enter in a CR LF text inserts CR LF.
    InsertText(std::string(document_.LineBreak()), EditKind::Edit);
  } else if (event->key() == Qt::Key_Tab &&
             (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier)) {
    // Tab is typed only without modifiers (keypad allowed); with Ctrl or Shift it falls through to
    // the checks below.
    InsertText("\t", EditKind::Typing);
  } else {
    const QString text = event->text();
    // Ctrl or Alt alone make a command; both together may type a character (AltGr).
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    // Exactly one of Ctrl and Alt marks a command, which is ignored so that the parent can take
    // it.
    const bool command = ctrl != alt;
    const bool printable = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
      return c.isPrint() || c.isSurrogate() || c == QLatin1Char('\t');
    });
    if (command || !printable) {
      event->ignore();
      return;
    }
    // Typed text is an EditKind::Typing step; MoveCaret and SetSelection close such steps through
    // CloseTyping.
    InsertText(ToGb(text), EditKind::Typing);
  }
  event->accept();
}

bool TextView::focusNextPrevChild(bool) { return false; }  // Tab is typed into the text

// --- input methods ----------------------------------------------------------------------------

void TextView::inputMethodEvent(QInputMethodEvent* event) {
  // With a selection the input method's text replaces the selection instead of its own range.
  if (event->replacementLength() > 0 && !HasSelection()) {
    // The input method replaces characters around the caret (counted in UTF-16 units).
    size_t from = caret_;
    size_t to = caret_;
    // The range is given in UTF-16 units but is stepped here by caret stops, one character per
    // unit. Example: start -2 and length 2 step back two stops and select the two characters
    // before the caret.
    for (int i = event->replacementStart(); i < 0 && from > 0; ++i) from = document_.PreviousCaretStop(from);
    for (int i = 0; i < event->replacementStart() && from < document_.Size(); ++i) from = document_.NextCaretStop(from);
    to = from;
    for (int i = 0; i < event->replacementLength() && to < document_.Size(); ++i) to = document_.NextCaretStop(to);
    anchor_ = from;
    caret_ = to;
  }
  // The preedit text is held only for drawing and is not put into the document.
  preedit_ = event->preeditString();
  // Without a Cursor attribute, the preedit's cursor sits at its end.
  preeditCursor_ = static_cast<int>(preedit_.size());
  preeditFormats_.clear();
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) {
      preeditCursor_ = attribute.start;
    } else if (attribute.type == QInputMethodEvent::TextFormat) {
      const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
      if (format.isValid()) preeditFormats_.append({attribute.start, attribute.length, format});
    }
  }
  // Committed text replaces the selection, which includes any replacement range taken above, as a
  // typing step.
  if (!event->commitString().isEmpty()) {
    InsertText(ToGb(event->commitString()), EditKind::Typing);
  } else if (event->replacementLength() > 0) {
    // A replacement without committed text just removes the range.
    DeleteSelection();
  }
  EnsureCaretVisible();
  viewport()->update();
  event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
  // CaretRow and XOfOffsetInRow may lay out and cache rows, which needs a non-const view.
  auto* self = const_cast<TextView*>(this);  // rows are laid out (and cached) on demand
  switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImHints: return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImFont: return font();
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: {
      const size_t row = self->CaretRow();
      long index = 0;
      // Counts the rows shown above the caret's row, up to VisibleRows, so a caret off screen is
      // placed at or just below the last visible row.
      for (size_t shown = top_; shown < row && index < VisibleRows(); ++index) {
        const auto next = self->layout_.NextRow(shown);
        if (!next) break;
        shown = *next;
      }
      const qreal x = TextLeft() + self->XOfOffsetInRow(row, caret_);
      const QRectF rect(x, static_cast<qreal>(index * rowHeight_), 1, rowHeight_);
      // The rectangle is moved from viewport to widget coordinates, which input methods expect.
      return rect.translated(viewport()->pos());
    }
    case Qt::ImSurroundingText:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor: {
      // The text around the caret on its line, at most kImeContext bytes each way.
      const size_t line = document_.LineOf(caret_);
      // The window is the caret's line, cut to kImeContext bytes each way and moved to character
      // starts. Positions given to the input method count UTF-16 units from this window's start,
      // not from the text's start.
      const size_t from = document_.CaretStopAtOrBefore(
          std::max(document_.LineStart(line), caret_ > kImeContext ? caret_ - kImeContext : 0));
      const size_t to = document_.CaretStopAtOrBefore(std::min(document_.LineEnd(line), caret_ + kImeContext));
      const QString before = ToQString(document_.Copy(from, caret_));
      const QString after = ToQString(document_.Copy(caret_, to));
      if (query == Qt::ImTextBeforeCursor) return before;
      if (query == Qt::ImTextAfterCursor) return after;
      if (query == Qt::ImSurroundingText) return before + after;
      if (query == Qt::ImCursorPosition) return static_cast<int>(before.size());
      // The anchor is clamped into the window and counted in UTF-16 units from its start.
      const size_t anchor = std::clamp(anchor_, from, to);
      return anchor <= caret_ ? static_cast<int>(ToQString(document_.Copy(from, anchor)).size())
                              : static_cast<int>(before.size() + ToQString(document_.Copy(caret_, anchor)).size());
    }
    case Qt::ImCurrentSelection:
      // At most kImeContext bytes from the selection's start are given.
      return ToQString(document_.Copy(SelectionStart(), std::min(SelectionEnd(), SelectionStart() + kImeContext)));
    case Qt::ImMaximumTextLength: return QVariant();
    default: return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// --- mouse ------------------------------------------------------------------------------------

void TextView::mousePressEvent(QMouseEvent* event) {
  // Where the platform has a primary selection, the middle button inserts its text at the click as
  // an Edit step. It does not replace the view's own selection, since the caret and anchor both
  // move to the click first.
  if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    const Hit hit = HitAt(event->position());
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
    if (!text.isEmpty()) {
      caret_ = anchor_ = hit.offset;
      InsertText(ToGb(text), EditKind::Edit);
    }
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const Hit hit = HitAt(event->position());
  desiredX_ = -1;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  // A press inside the selection moves nothing yet: a drag or a release decides. A press exactly
  // at the selection's end moves the caret as usual.
  if (!shift && HasSelection() && hit.offset >= SelectionStart() && hit.offset < SelectionEnd()) {
    dragCandidate_ = true;
    dragPressPosition_ = event->position();
    return;
  }
  MoveCaret(hit.offset, shift, hit.atRowEnd);
  selectingWithMouse_ = true;
  lastMousePosition_ = event->position();
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
  if (dragCandidate_ && (event->buttons() & Qt::LeftButton)) {
    // A drag starts only after the pointer has moved the platform's start distance, measured as a
    // Manhattan length.
    if ((event->position() - dragPressPosition_).manhattanLength() >= QApplication::startDragDistance()) {
      dragCandidate_ = false;
      StartDragOfSelection();
    }
    return;
  }
  if (!selectingWithMouse_ || !(event->buttons() & Qt::LeftButton)) return;
  lastMousePosition_ = event->position();
  const qreal y = event->position().y();
  // Above or below the viewport, the auto-scroll timer scrolls a row every 50 ms until the pointer
  // comes back.
  if (y < 0 || y > viewport()->height()) {
    if (!autoScrollTimer_.isActive()) autoScrollTimer_.start(50, this);
  } else {
    autoScrollTimer_.stop();
  }
  const Hit hit = HitAt(event->position());
  // The caret is moved only when the hit changed, so undo steps are not closed and signals are not
  // raised on every move.
  if (hit.offset != caret_) MoveCaret(hit.offset, true, hit.atRowEnd);
}

void TextView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (dragCandidate_) {
    dragCandidate_ = false;
    const Hit hit = HitAt(event->position());
    MoveCaret(hit.offset, false, hit.atRowEnd);
    return;
  }
  // The flag is cleared before ExportPrimarySelection, which offers nothing while a mouse
  // selection is running.
  selectingWithMouse_ = false;
  autoScrollTimer_.stop();
  ExportPrimarySelection();
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  SelectWordAt(HitAt(event->position()).offset);
}

void TextView::wheelEvent(QWheelEvent* event) {
  // The remainder adds up the small deltas of fine-grained wheels: three deltas of 40 make one
  // notch and scroll 3 rows up. Division truncates toward zero, so -130 gives one notch down and
  // keeps -10.
  wheelRemainder_ += event->angleDelta().y();
  const int steps = wheelRemainder_ / 120;
  wheelRemainder_ -= steps * 120;
  if (steps != 0) ScrollRows(-static_cast<long>(steps) * kWheelRows);
  event->accept();
}

void TextView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu(this);
  // The menu deletes itself when closed; popup returns at once, without a nested event loop.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The signal comes before popup, so entries the owner adds are shown.
  emit ContextMenuAboutToShow(menu);
  menu->popup(event->globalPos());
}

// Text dragged from elsewhere is inserted where it is dropped (files are taken by the window).
void TextView::dragEnterEvent(QDragEnterEvent* event) {
  // Only text is accepted; other drops are left to the parent.
  if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void TextView::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasText()) event->acceptProposedAction();
}

// Text dragged out of this view and dropped back into it moves there (copied with Ctrl held);
// dropped onto the selection it came from, nothing changes.
void TextView::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasText()) return;
  const Hit hit = HitAt(event->position());
  size_t at = hit.offset;
  if (event->source() == this && HasSelection()) {
    const size_t from = SelectionStart();
    const size_t to = SelectionEnd();
    // Dropped at or inside the selection it came from: nothing changes.
    if (at >= from && at <= to) {
      event->setDropAction(Qt::CopyAction);  // the dragging side removes nothing
      event->accept();
      return;
    }
    if (!(event->modifiers() & Qt::ControlModifier)) {
      std::string moved = document_.Copy(from, to);
      // The selection is removed first, so a drop point after it moves back by its length: with a
      // selection of [10, 15) a drop at 30 becomes 25. The move takes two undo steps.
      EditByUser(from, to, {}, EditKind::Edit);
      if (at > to) at -= to - from;
      caret_ = anchor_ = at;
      InsertText(std::move(moved), EditKind::Edit);
      // The anchor goes back to the drop point, so the moved text stays selected with the caret at
      // its end.
      anchor_ = at;
      viewport()->update();
      event->setDropAction(Qt::CopyAction);  // moved here already: the dragging side removes nothing
      event->accept();
      return;
    }
  }
  caret_ = anchor_ = at;
  // Text from elsewhere, or copied with Ctrl held, is inserted at the drop point and leaves any
  // selection in place.
  InsertText(ToGb(event->mimeData()->text()), EditKind::Edit);
  event->acceptProposedAction();
}

// The selected text leaves as plain text; when the target takes it as a move, it leaves this
// view too.
void TextView::StartDragOfSelection() {
  auto* mime = new QMimeData;
  mime->setText(ToQString(SelectedText()));
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  // The range is read before exec, which runs until the drop ends.
  const size_t from = SelectionStart();
  const size_t to = SelectionEnd();
  // A drop back into this view moves the text itself and answers a copy.
  if (drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction) == Qt::MoveAction) {
    // Only a move answered by another target removes the text; the end is clamped to the current
    // size.
    EditByUser(from, std::min(to, document_.Size()), {}, EditKind::Edit);
  }
}

// --- focus and timers -------------------------------------------------------------------------

void TextView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // Focus shows the caret at once and starts it blinking.
  RestartBlink();
  viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // Without focus the blink timer stops.
  blinkTimer_.stop();
  viewport()->update();
}

void TextView::RestartBlink() {
  caretShown_ = true;
  // The timer fires twice per flash time, once to hide and once to show. A flash time of 0 stops
  // blinking and leaves the caret shown.
  const int interval = QApplication::cursorFlashTime() / 2;
  if (hasFocus() && interval > 0) {
    blinkTimer_.start(interval, this);
  } else {
    blinkTimer_.stop();
  }
}

void TextView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == blinkTimer_.timerId()) {
    caretShown_ = !caretShown_;
    viewport()->update();
  } else if (event->timerId() == lexTimer_.timerId()) {
    // Lex towards the last row on screen, a slice at a time; draw again once it is reached.
    const size_t last = layout_.MoveRows(top_, VisibleRows());
    if (document_.LexStartBefore(last, kLexBytesPerSlice) && document_.LexStartBefore(top_, kLexBytesPerSlice)) {
      lexTimer_.stop();
      viewport()->update();
    }
  } else if (event->timerId() == autoScrollTimer_.timerId()) {
    // The view scrolls one row toward the pointer, and the selection follows the point under it.
    ScrollRows(lastMousePosition_.y() < 0 ? -1 : 1);
    const Hit hit = HitAt(lastMousePosition_);
    MoveCaret(hit.offset, true, hit.atRowEnd);
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

// The selection is offered to other programs as the X11 primary selection; its text is made
// only when one of them asks for it.
void TextView::ExportPrimarySelection() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // While the mouse is dragging, the selection is offered once, when the button is released.
  if (!clipboard->supportsSelection() || !HasSelection() || selectingWithMouse_) return;
  // The text is read from the view only when another program asks for it, so the offer always
  // gives the current selection.
  class SelectionData : public QMimeData {
   public:
    explicit SelectionData(TextView* view) : view_(view) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& type) const override { return type == QLatin1String("text/plain"); }

   protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
      // The QPointer becomes null if the view is destroyed, and the request then gets nothing.
      if (view_ == nullptr || type != QLatin1String("text/plain")) return {};
      std::string scratch;
      return ToQString(view_->document_.Range(view_->SelectionStart(), view_->SelectionEnd(), scratch));
    }

   private:
    QPointer<TextView> view_;
  };
  // The clipboard takes ownership of the data and replaces any earlier offer.
  clipboard->setMimeData(new SelectionData(this), QClipboard::Selection);
}

}  // namespace qoxa::textview
