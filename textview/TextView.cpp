#include "textview/TextView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextLine>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/CodePage.h"

namespace qoxa::textview {
namespace {

constexpr int kPadding = 4;            // between the margin (or the edge) and the text
constexpr size_t kKeyLookahead = 512;  // bytes read after a row to tell a key from a string value
constexpr size_t kWordLimit = 4096;    // a double-click selects at most this far each way
constexpr size_t kImeContext = 256;    // bytes of text around the caret given to an input method
constexpr int kWheelRows = 3;
constexpr size_t kLexBytesPerPaint = 2u << 20;  // about 10 ms of lexing; more is done in the background
constexpr size_t kLexBytesPerSlice = 4u << 20;  // what the background lexer does between two events

QString ToQString(std::string_view gb) {
  QString text(static_cast<qsizetype>(gb.size()), Qt::Uninitialized);
  const size_t units = platform::Gb18030ToUtf16Into(gb, reinterpret_cast<char16_t*>(text.data()));
  text.truncate(static_cast<qsizetype>(units));
  return text;
}

// Pasted text is mostly ASCII: runs of it are narrowed in place, and only the other characters
// are encoded one by one.
std::string ToGb(const QString& text) {
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  const size_t n = static_cast<size_t>(text.size());
  std::string out;
  out.reserve(n + n / 2 + 16);
  for (size_t i = 0; i < n;) {
    size_t ascii = i;
    while (ascii < n && units[ascii] < 0x80) ++ascii;
    const size_t start = out.size();
    out.resize(start + (ascii - i));
    for (size_t k = i; k < ascii; ++k) out[start + k - i] = static_cast<char>(units[k]);
    i = ascii;
    while (i < n && units[i] >= 0x80) {
      char32_t c = units[i++];
      if (c >= 0xD800 && c <= 0xDBFF && i < n && units[i] >= 0xDC00 && units[i] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (units[i++] - 0xDC00);
      }
      char bytes[4];
      out.append(bytes, static_cast<size_t>(platform::EncodeGb18030(c, bytes)));
    }
  }
  return out;
}

// Control characters are shown as their pictures (U+2400 on), so that every byte of the text is
// visible; a tab is a tab.
char32_t Shown(char32_t c) {
  if (c < 0x20 && c != '\t') return 0x2400 + c;
  if (c == 0x7F) return 0x2421;
  return c;
}

void AppendUnits(QString& text, char32_t c) {
  if (c < 0x10000) {
    text.append(QChar(static_cast<char16_t>(c)));
  } else {
    text.append(QChar::highSurrogate(c));
    text.append(QChar::lowSurrogate(c));
  }
}

QColor ColourOf(Colour colour) {
  switch (colour) {
    case Colour::Key: return QColor(0x04, 0x51, 0xA5);
    case Colour::String: return QColor(0xA3, 0x15, 0x15);
    case Colour::Escape: return QColor(0xC2, 0x6A, 0x00);
    case Colour::Number: return QColor(0x09, 0x86, 0x58);
    case Colour::Keyword: return QColor(0x00, 0x00, 0xFF);
    case Colour::Punctuation: return QColor(0x55, 0x55, 0x55);
    case Colour::Plain: break;
  }
  return {};
}

enum class CharClass { Space, Word, Other };

CharClass ClassOf(unsigned char b) {
  if (b == ' ' || b == '\t' || b == '\r' || b == '\n') return CharClass::Space;
  if (b >= 0x80 || b == '_' || (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z'))
    return CharClass::Word;
  return CharClass::Other;
}

}  // namespace

int TextView::RowText::UnitOf(size_t offset) const {
  const size_t rel = offset - start;
  const auto it =
      std::lower_bound(unitOffsets.begin(), unitOffsets.end(), rel, [](uint32_t unit, size_t r) { return unit < r; });
  return static_cast<int>(it - unitOffsets.begin());
}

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
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: ScrollRows(1); break;
      case QAbstractSlider::SliderSingleStepSub: ScrollRows(-1); break;
      case QAbstractSlider::SliderPageStepAdd: ScrollRows(std::max(1, VisibleRows() - 1)); break;
      case QAbstractSlider::SliderPageStepSub: ScrollRows(-std::max(1, VisibleRows() - 1)); break;
      case QAbstractSlider::SliderToMinimum: SetTop(0); break;
      case QAbstractSlider::SliderToMaximum: SetTop(MaxTop()); break;
      default: return;
    }
    verticalScrollBar()->setSliderPosition(static_cast<int>(top_ / scrollScale_));
  });
  ApplyFont();
}

TextView::~TextView() = default;

// --- text -------------------------------------------------------------------------------------

void TextView::SetText(std::string_view gb18030) { SetText(std::string(gb18030)); }

void TextView::SetText(std::string&& gb18030) {
  document_.SetText(std::move(gb18030));
  caret_ = anchor_ = 0;
  caretAtRowEnd_ = false;
  desiredX_ = -1;
  top_ = 0;
  markFrom_ = markTo_ = 0;
  AfterTextReplaced();
}

std::string TextView::TakeText() {
  std::string text = document_.TakeText();
  caret_ = anchor_ = top_ = 0;
  markFrom_ = markTo_ = 0;
  AfterTextReplaced();
  return text;
}

void TextView::AfterTextReplaced() {
  layout_.Invalidate();
  maxTopKnown_ = false;
  UpdateGeometry();
  UpdateScrollBar();
  viewport()->update();
  emit TextChanged();
  emit CaretMoved();
}

std::string TextView::Text() const { return document_.Copy(0, document_.Size()); }

std::string_view TextView::ContiguousText() { return document_.Contiguous(); }

std::string TextView::TextRange(size_t from, size_t to) const {
  to = std::min(to, document_.Size());
  return document_.Copy(std::min(from, to), to);
}

std::string TextView::SelectedText() const { return document_.Copy(SelectionStart(), SelectionEnd()); }

void TextView::ReplaceRange(size_t from, size_t to, std::string_view text,
                            const std::function<size_t(size_t)>& mapInside) {
  to = std::min(to, document_.Size());
  from = std::min(from, to);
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
  const bool inside = undo.JoinsInside(from, to);
  std::string removed = inside ? std::string() : document_.Copy(from, to);
  const TextChange change = document_.Replace(from, to, text);
  if (inside) {
    undo.JoinInside(from, to, text.size());
  } else {
    undo.Record(from, std::move(removed), text.size(), EditKind::JoinPrevious);
  }
  const auto map = [&](size_t offset) {
    const size_t inside = mapInside ? std::clamp(mapInside(offset), from, from + text.size()) : from + text.size();
    return document_.CaretStopAtOrBefore(MapThrough(change, offset, inside));
  };
  caret_ = map(caret_);
  anchor_ = map(anchor_);
  if (markTo_ > markFrom_) {
    markFrom_ = MapThrough(change, markFrom_, from);
    markTo_ = MapThrough(change, markTo_, from + text.size());
  }
  layout_.Invalidate();
  maxTopKnown_ = false;
  if (rowsAbove >= 0) {
    top_ = layout_.MoveRows(CaretRow(), -rowsAbove);  // the caret stays where the user saw it
  } else {
    top_ = layout_.RowStartOf(map(top_));
  }
  UpdateGeometry();
  UpdateScrollBar();
  viewport()->update();
  emit TextChanged();
  emit CaretMoved();
}

// --- caret and selection ----------------------------------------------------------------------

void TextView::SetSelection(size_t anchor, size_t caret) {
  anchor_ = document_.CaretStopAtOrBefore(anchor);
  caret_ = document_.CaretStopAtOrBefore(caret);
  caretAtRowEnd_ = false;
  desiredX_ = -1;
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
  document_.Undo().CloseTyping();
  viewport()->update();
  ExportPrimarySelection();
  emit CaretMoved();
}

void TextView::ClearSelection() {
  if (!HasSelection()) return;
  anchor_ = caret_;
  viewport()->update();
  emit CaretMoved();
}

TextView::LineColumn TextView::LineColumnOf(size_t offset) const {
  offset = std::min(offset, document_.Size());
  return {document_.LineOf(offset), document_.ColumnOf(offset)};
}

TextView::LineColumn TextView::CaretLineColumn() const { return LineColumnOf(caret_); }

size_t TextView::OffsetOf(LineColumn position) const {
  if (position.line >= document_.LineCount()) return document_.Size();
  return document_.OffsetOfColumn(position.line, position.column);
}

void TextView::SetMark(size_t from, size_t to) {
  markFrom_ = std::min(from, document_.Size());
  markTo_ = std::min(to, document_.Size());
  viewport()->update();
}

void TextView::MoveCaret(size_t offset, bool extend, bool atRowEnd) {
  caret_ = offset;
  if (!extend) anchor_ = offset;
  caretAtRowEnd_ = atRowEnd;
  document_.Undo().CloseTyping();
  EnsureCaretVisible();
  RestartBlink();
  viewport()->update();
  if (extend) ExportPrimarySelection();
  emit CaretMoved();
}

// The row the caret is drawn on: where a long line breaks, the upper row when it was put there
// from that row (End, a click after the row's text), else the lower one.
size_t TextView::CaretRow() {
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
  std::string removed = document_.Copy(from, to);
  const TextChange change = document_.Replace(from, to, std::move(text));
  document_.Undo().Record(from, std::move(removed), change.inserted, kind);
  caret_ = anchor_ = from + change.inserted;
  caretAtRowEnd_ = false;
  desiredX_ = -1;
  if (markTo_ > markFrom_) {
    markFrom_ = MapThrough(change, markFrom_, from);
    markTo_ = MapThrough(change, markTo_, from + change.inserted);
  }
  layout_.Invalidate();
  maxTopKnown_ = false;
  top_ = layout_.RowStartOf(document_.CaretStopAtOrBefore(MapThrough(change, top_, from)));
  UpdateGeometry();
  EnsureCaretVisible();
  UpdateScrollBar();
  RestartBlink();
  viewport()->update();
  emit TextChanged();
  emit Edited(change.from, change.removed, change.inserted);
  emit CaretMoved();
}

void TextView::AfterUndoOrRedo(const TextChange& change, size_t caret) {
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
  if (!document_.Undo().CanUndo()) return false;
  size_t caret = caret_;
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
  std::string scratch;
  QGuiApplication::clipboard()->setText(ToQString(document_.Range(SelectionStart(), SelectionEnd(), scratch)));
}

void TextView::Cut() {
  if (!HasSelection()) return;
  Copy();
  DeleteSelection();
}

void TextView::Paste() {
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  InsertText(ToGb(text), EditKind::Edit);
}

void TextView::DeleteSelection() {
  if (HasSelection()) InsertText({}, EditKind::Edit);
}

QMenu* TextView::CreateContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  const auto add = [&](const char* text, const QKeySequence& keys, bool enabled, auto action) {
    QAction* item = menu->addAction(QString::fromUtf8(text));
    item->setShortcut(keys);
    item->setEnabled(enabled);
    connect(item, &QAction::triggered, this, action);
  };
  add("撤销(&U)", QKeySequence::Undo, document_.Undo().CanUndo(), [this] { Undo(); });
  add("重做(&R)", QKeySequence::Redo, document_.Undo().CanRedo(), [this] { Redo(); });
  menu->addSeparator();
  add("剪切(&T)", QKeySequence::Cut, HasSelection(), [this] { Cut(); });
  add("复制(&C)", QKeySequence::Copy, HasSelection(), [this] { Copy(); });
  add("粘贴(&P)", QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(), [this] { Paste(); });
  add("删除(&D)", QKeySequence::Delete, HasSelection(), [this] { DeleteSelection(); });
  menu->addSeparator();
  add("全选(&A)", QKeySequence::SelectAll, document_.Size() > 0, [this] { SelectAll(); });
  return menu;
}

// --- geometry and scrolling -------------------------------------------------------------------

void TextView::ApplyFont() {
  QFont shown = font();
  shown.setKerning(false);  // each character as wide as the font says it alone: rows break where they are drawn
  if (shown != font()) {
    setFont(shown);  // comes back here through the font-change event
    return;
  }
  const QFontMetricsF metrics(font());
  rowHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
  ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
  tabWidth_ = 4 * metrics.horizontalAdvance(QLatin1Char(' '));
  advances_.Clear();
  layout_.Invalidate();
  UpdateGeometry();
}

void TextView::UpdateGeometry() {
  int margin = 0;
  if (lineNumbers_) {
    const int digits = std::max(4, static_cast<int>(std::to_string(document_.LineCount()).size()));
    margin = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0')) * (digits + 1)));
  }
  const float width = static_cast<float>(viewport()->width() - margin - 2 * kPadding);
  if (margin != marginWidth_ || width != layout_.Width() || static_cast<float>(tabWidth_) != layout_.TabWidth()) {
    marginWidth_ = margin;
    layout_.SetWidth(width, static_cast<float>(tabWidth_));
    maxTopKnown_ = false;
    top_ = layout_.RowStartOf(top_);
  }
}

int TextView::VisibleRows() const { return std::max(1, viewport()->height() / rowHeight_); }

int TextView::TextLeft() const { return marginWidth_ + kPadding; }

size_t TextView::MaxTop() {
  if (!maxTopKnown_) {
    maxTop_ = layout_.MoveRows(layout_.RowStartOf(document_.Size()), -(VisibleRows() - 1));
    maxTopKnown_ = true;
  }
  return maxTop_;
}

void TextView::UpdateScrollBar() {
  const size_t maxTop = MaxTop();
  scrollScale_ = maxTop / static_cast<size_t>(std::numeric_limits<int>::max() / 2) + 1;
  QScrollBar* bar = verticalScrollBar();
  settingScrollBar_ = true;
  bar->setRange(0, static_cast<int>(maxTop / scrollScale_));
  // A page step of the bytes now shown, so that the slider's length tells how much is on screen.
  const size_t shownEnd = layout_.MoveRows(top_, VisibleRows());
  bar->setPageStep(std::max(1, static_cast<int>(std::max<size_t>(shownEnd - top_, 1) / scrollScale_)));
  bar->setSingleStep(1);
  bar->setValue(static_cast<int>(top_ / scrollScale_));
  settingScrollBar_ = false;
}

// The scroll bar moved (dragged, or set by a program): show the row at its byte.
void TextView::scrollContentsBy(int, int) {
  if (settingScrollBar_) return;
  const int value = verticalScrollBar()->value();
  if (value == static_cast<int>(top_ / scrollScale_)) return;
  const size_t offset = std::min(static_cast<size_t>(value) * scrollScale_, MaxTop());
  top_ = layout_.RowStartOf(document_.CaretStopAtOrBefore(offset));
  viewport()->update();
}

void TextView::SetTop(size_t rowStart) {
  top_ = std::min(rowStart, MaxTop());
  UpdateScrollBar();
  viewport()->update();
}

void TextView::ScrollRows(long rows) {
  size_t top = layout_.MoveRows(top_, rows);
  if (rows > 0) top = std::min(top, MaxTop());
  SetTop(top);
}

void TextView::ScrollToShow(size_t offset) {
  const size_t row = layout_.RowStartOf(document_.CaretStopAtOrBefore(offset));
  if (row < top_) {
    SetTop(row);
    return;
  }
  size_t shown = top_;
  for (int i = 0; i < VisibleRows() - 1; ++i) {
    if (shown == row) return;
    const auto next = layout_.NextRow(shown);
    if (!next) return;
    shown = *next;
  }
  if (shown == row) return;
  SetTop(layout_.MoveRows(row, -(VisibleRows() - 1)));
}

void TextView::EnsureCaretVisible() {
  const size_t row = CaretRow();
  if (row < top_) {
    SetTop(row);
    return;
  }
  ScrollToShow(row);
}

// --- rows -------------------------------------------------------------------------------------

TextView::RowText TextView::BuildRow(size_t rowStart) {
  RowText row;
  row.start = rowStart;
  row.end = layout_.RowEnd(rowStart);
  std::string scratch;
  const std::string_view bytes = document_.Range(row.start, row.end, scratch);
  row.text.reserve(static_cast<qsizetype>(bytes.size()));
  row.unitOffsets.reserve(bytes.size() + 1);
  for (size_t i = 0; i < bytes.size();) {
    char32_t c;
    const size_t length = platform::DecodeGb18030Char(bytes, i, c);
    const qsizetype before = row.text.size();
    AppendUnits(row.text, Shown(c));
    for (qsizetype u = before; u < row.text.size(); ++u) row.unitOffsets.push_back(static_cast<uint32_t>(i));
    i += length;
  }
  row.unitOffsets.push_back(static_cast<uint32_t>(bytes.size()));
  return row;
}

void TextView::LayOutRow(const RowText& row, QTextLayout& layout, bool withColours) {
  QList<QTextLayout::FormatRange> formats;
  const auto addRange = [&](size_t from, size_t to, const QTextCharFormat& format) {
    from = std::max(from, row.start);
    to = std::min(to, row.end);
    if (from >= to) return;
    const int start = row.UnitOf(from);
    formats.append({start, row.UnitOf(to) - start, format});
  };
  // A row far from what was lexed so far is drawn without colours at first; the lexer catches up
  // in the background (see timerEvent) and the row is drawn again.
  const std::optional<LexCheckpoints::Point> lexed =
      withColours && row.end > row.start ? document_.LexStartBefore(row.start, kLexBytesPerPaint) : std::nullopt;
  if (withColours && row.end > row.start && !lexed && !lexTimer_.isActive()) lexTimer_.start(0, this);
  if (lexed) {
    const LexCheckpoints::Point lexStart = *lexed;
    const size_t lineEnd = document_.LineEnd(document_.LineOf(row.start));
    std::string scratch;
    const std::string_view window =
        document_.Range(lexStart.offset, std::min(row.end + kKeyLookahead, lineEnd), scratch);
    std::vector<ColourSpan> spans;
    ColourRow(window, 0, lexStart.state, row.start - lexStart.offset, row.end - lexStart.offset, spans);
    for (const ColourSpan& span : spans) {
      QTextCharFormat format;
      format.setForeground(ColourOf(span.colour));
      addRange(lexStart.offset + span.from, lexStart.offset + span.to, format);
    }
  }
  if (markTo_ > markFrom_) {
    QTextCharFormat format;
    format.setBackground(QColor(0xFF, 0xE8, 0x8C));
    addRange(markFrom_, markTo_, format);
  }
  QString text = row.text;
  // The input method's text being composed is shown at the caret, underlined.
  const bool composing = !preedit_.isEmpty() && caret_ >= row.start && caret_ <= row.end && CaretRow() == row.start;
  if (composing) {
    const int at = row.UnitOf(caret_);
    text.insert(at, preedit_);
    for (QTextLayout::FormatRange& range : formats) {
      if (range.start >= at) {
        range.start += static_cast<int>(preedit_.size());
      } else if (range.start + range.length > at) {
        range.length += static_cast<int>(preedit_.size());
      }
    }
    QTextCharFormat underline;
    underline.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    formats.append({at, static_cast<int>(preedit_.size()), underline});
    for (QTextLayout::FormatRange range : preeditFormats_) {
      range.start += at;
      formats.append(range);
    }
  }
  layout.setText(text);
  layout.setFont(font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(tabWidth_);
  layout.setTextOption(option);
  layout.setFormats(formats);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    line.setLineWidth(std::numeric_limits<int>::max() / 4);
    line.setPosition(QPointF(0, 0));
  }
  layout.endLayout();
}

qreal TextView::XOfOffsetInRow(size_t rowStart, size_t offset) {
  const RowText row = BuildRow(rowStart);
  QTextLayout layout;
  LayOutRow(row, layout, false);
  const QTextLine line = layout.lineAt(0);
  return line.isValid() ? line.cursorToX(row.UnitOf(std::clamp(offset, row.start, row.end))) : 0;
}

size_t TextView::OffsetAtXInRow(size_t rowStart, qreal x, bool& atRowEnd) {
  const RowText row = BuildRow(rowStart);
  QTextLayout layout;
  LayOutRow(row, layout, false);
  const QTextLine line = layout.lineAt(0);
  const int unit = line.isValid() ? line.xToCursor(x) : 0;
  const size_t offset = row.start + row.unitOffsets[static_cast<size_t>(std::clamp<int>(unit, 0, row.text.size()))];
  // Past the end of a row that a long line continues below: the caret stays on this row.
  atRowEnd = offset == row.end && row.end < document_.LineEnd(document_.LineOf(row.start));
  return document_.CaretStopAtOrBefore(offset);
}

TextView::Hit TextView::HitAt(QPointF position) {
  long rowIndex = static_cast<long>(std::floor(position.y() / rowHeight_));
  size_t row = layout_.MoveRows(top_, rowIndex);
  Hit hit;
  hit.offset = OffsetAtXInRow(row, position.x() - TextLeft(), hit.atRowEnd);
  return hit;
}

// --- painting ---------------------------------------------------------------------------------

void TextView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  painter.fillRect(area, palette().color(QPalette::Base));
  if (lineNumbers_) painter.fillRect(QRect(0, area.top(), marginWidth_, area.height()), QColor(0xF0, 0xF0, 0xF0));

  const bool focused = hasFocus();
  const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
  QTextCharFormat selected;
  selected.setBackground(palette().brush(group, QPalette::Highlight));
  selected.setForeground(palette().brush(group, QPalette::HighlightedText));
  const size_t selectionFrom = SelectionStart();
  const size_t selectionTo = SelectionEnd();
  const size_t caretRow = CaretRow();
  const QFontMetricsF metrics(font());

  size_t rowStart = top_;
  for (int y = 0; y < viewport()->height(); y += rowHeight_) {
    if (y + rowHeight_ > area.top()) {
      const RowText row = BuildRow(rowStart);
      QTextLayout layout;
      LayOutRow(row, layout, true);
      QList<QTextLayout::FormatRange> selections;
      if (selectionFrom < selectionTo && selectionFrom <= row.end && selectionTo > row.start) {
        const int from = row.UnitOf(std::max(selectionFrom, row.start));
        const int to = row.UnitOf(std::min(selectionTo, row.end));
        if (to > from) selections.append({from, to - from, selected});
        // A selected line end shows as a space-wide mark after the row's text.
        const size_t line = document_.LineOf(row.start);
        if (selectionTo > row.end && row.end == document_.LineEnd(line) && line + 1 < document_.LineCount()) {
          const qreal x = TextLeft() + layout.lineAt(0).naturalTextWidth();
          painter.fillRect(QRectF(x, y, metrics.horizontalAdvance(QLatin1Char(' ')), rowHeight_),
                           selected.background());
        }
      }
      layout.draw(&painter, QPointF(TextLeft(), y), selections);
      if (lineNumbers_ && rowStart == document_.LineStart(document_.LineOf(rowStart))) {
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawText(QRect(0, y, marginWidth_ - kPadding / 2, rowHeight_), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(document_.LineOf(rowStart) + 1));
      }
      if (rowStart == caretRow && focused && (caretShown_ || !preedit_.isEmpty())) {
        int unit = row.UnitOf(std::clamp(caret_, row.start, row.end));
        if (!preedit_.isEmpty()) unit += preeditCursor_;
        const qreal x = TextLeft() + layout.lineAt(0).cursorToX(unit);
        painter.fillRect(QRectF(x, y, 1.5, rowHeight_), palette().color(QPalette::Text));
      }
    }
    const auto next = layout_.NextRow(rowStart);
    if (!next) break;
    rowStart = *next;
  }
}

void TextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateGeometry();
  maxTopKnown_ = false;
  top_ = std::min(top_, MaxTop());
  UpdateScrollBar();
}

void TextView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    ApplyFont();
    maxTopKnown_ = false;
    UpdateScrollBar();
    viewport()->update();
  }
}

void TextView::SetLineNumbersVisible(bool visible) {
  lineNumbers_ = visible;
  UpdateGeometry();
  UpdateScrollBar();
  viewport()->update();
}

// --- keys -------------------------------------------------------------------------------------

size_t TextView::WordStart(size_t offset) const {
  const size_t line = document_.LineOf(offset);
  const size_t floor = std::max(document_.LineStart(line), offset > kWordLimit ? offset - kWordLimit : 0);
  if (offset <= floor) return offset;
  const CharClass kind = ClassOf(document_.At(offset - 1));
  size_t at = offset;
  while (at > floor && ClassOf(document_.At(at - 1)) == kind) --at;
  return document_.CaretStopAtOrBefore(at);
}

size_t TextView::WordEnd(size_t offset) const {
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
  if (desiredX_ < 0) desiredX_ = XOfOffsetInRow(row, caret_);
  const size_t target = layout_.MoveRows(row, rows);
  if (target == row) {
    // Already on the first or last row: go to the text's start or end.
    MoveCaret(rows < 0 ? 0 : document_.Size(), extend);
    return;
  }
  const qreal x = desiredX_;
  bool atRowEnd = false;
  const size_t offset = OffsetAtXInRow(target, x, atRowEnd);
  MoveCaret(offset, extend, atRowEnd);
  desiredX_ = x;
}

bool TextView::NavigateWithKey(QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool collapse = HasSelection() && !shift;
  switch (event->key()) {
    case Qt::Key_Left:
      if (ctrl) {
        size_t at = caret_;
        at = WordStart(at == document_.LineStart(document_.LineOf(at)) ? document_.PreviousCaretStop(at) : at);
        if (at > 0 && ClassOf(document_.At(at)) == CharClass::Space && at == caret_) at = WordStart(at);
        MoveCaret(at, shift);
      } else {
        MoveCaret(collapse ? SelectionStart() : document_.PreviousCaretStop(caret_), shift);
      }
      return true;
    case Qt::Key_Right:
      if (ctrl) {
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
      const long rows = std::max(1, VisibleRows() - 1) * (event->key() == Qt::Key_PageUp ? -1 : 1);
      const size_t oldTop = top_;
      ScrollRows(rows);
      if (top_ == oldTop) {
        MoveVertically(rows, shift);
      } else {
        const qreal x = desiredX_ >= 0 ? desiredX_ : XOfOffsetInRow(CaretRow(), caret_);
        bool atRowEnd = false;
        const size_t offset = OffsetAtXInRow(layout_.MoveRows(CaretRow(), rows), x, atRowEnd);
        MoveCaret(offset, shift, atRowEnd);
        desiredX_ = x;
      }
      return true;
    }
    case Qt::Key_Home: MoveCaret(ctrl ? 0 : CaretRow(), shift); return true;
    case Qt::Key_End:
      if (ctrl) {
        MoveCaret(document_.Size(), shift);
      } else {
        const size_t row = CaretRow();
        const size_t end = layout_.RowEnd(row);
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
      const size_t from = ctrl ? WordStart(caret_) : document_.PreviousCaretStop(caret_);
      EditByUser(from == caret_ ? document_.PreviousCaretStop(caret_) : from, caret_, {}, EditKind::Edit);
    }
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
  if (event == QKeySequence::Copy) {
    Copy();
  } else if (event == QKeySequence::Cut) {
    Cut();
  } else if (event == QKeySequence::Paste) {
    Paste();
  } else if (event == QKeySequence::SelectAll) {
    SelectAll();
  } else if (event == QKeySequence::Undo) {
    Undo();
  } else if (event == QKeySequence::Redo) {
    Redo();
  } else if (NavigateWithKey(event) || DeleteWithKey(event)) {
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    InsertText(std::string(document_.LineBreak()), EditKind::Edit);
  } else if (event->key() == Qt::Key_Tab &&
             (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier)) {
    InsertText("\t", EditKind::Typing);
  } else {
    const QString text = event->text();
    // Ctrl or Alt alone make a command; both together may type a character (AltGr).
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    const bool command = ctrl != alt;
    const bool printable = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
      return c.isPrint() || c.isSurrogate() || c == QLatin1Char('\t');
    });
    if (command || !printable) {
      event->ignore();
      return;
    }
    InsertText(ToGb(text), EditKind::Typing);
  }
  event->accept();
}

bool TextView::focusNextPrevChild(bool) { return false; }  // Tab is typed into the text

// --- input methods ----------------------------------------------------------------------------

void TextView::inputMethodEvent(QInputMethodEvent* event) {
  if (event->replacementLength() > 0 && !HasSelection()) {
    // The input method replaces characters around the caret (counted in UTF-16 units).
    size_t from = caret_;
    size_t to = caret_;
    for (int i = event->replacementStart(); i < 0 && from > 0; ++i) from = document_.PreviousCaretStop(from);
    for (int i = 0; i < event->replacementStart() && from < document_.Size(); ++i) from = document_.NextCaretStop(from);
    to = from;
    for (int i = 0; i < event->replacementLength() && to < document_.Size(); ++i) to = document_.NextCaretStop(to);
    anchor_ = from;
    caret_ = to;
  }
  preedit_ = event->preeditString();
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
  if (!event->commitString().isEmpty()) {
    InsertText(ToGb(event->commitString()), EditKind::Typing);
  } else if (event->replacementLength() > 0) {
    DeleteSelection();
  }
  EnsureCaretVisible();
  viewport()->update();
  event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
  auto* self = const_cast<TextView*>(this);  // rows are laid out (and cached) on demand
  switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImHints: return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImFont: return font();
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: {
      const size_t row = self->CaretRow();
      long index = 0;
      for (size_t shown = top_; shown < row && index < VisibleRows(); ++index) {
        const auto next = self->layout_.NextRow(shown);
        if (!next) break;
        shown = *next;
      }
      const qreal x = TextLeft() + self->XOfOffsetInRow(row, caret_);
      const QRectF rect(x, static_cast<qreal>(index * rowHeight_), 1, rowHeight_);
      return rect.translated(viewport()->pos());
    }
    case Qt::ImSurroundingText:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor: {
      // The text around the caret on its line, at most kImeContext bytes each way.
      const size_t line = document_.LineOf(caret_);
      const size_t from = document_.CaretStopAtOrBefore(
          std::max(document_.LineStart(line), caret_ > kImeContext ? caret_ - kImeContext : 0));
      const size_t to = document_.CaretStopAtOrBefore(std::min(document_.LineEnd(line), caret_ + kImeContext));
      const QString before = ToQString(document_.Copy(from, caret_));
      const QString after = ToQString(document_.Copy(caret_, to));
      if (query == Qt::ImTextBeforeCursor) return before;
      if (query == Qt::ImTextAfterCursor) return after;
      if (query == Qt::ImSurroundingText) return before + after;
      if (query == Qt::ImCursorPosition) return static_cast<int>(before.size());
      const size_t anchor = std::clamp(anchor_, from, to);
      return anchor <= caret_ ? static_cast<int>(ToQString(document_.Copy(from, anchor)).size())
                              : static_cast<int>(before.size() + ToQString(document_.Copy(caret_, anchor)).size());
    }
    case Qt::ImCurrentSelection:
      return ToQString(document_.Copy(SelectionStart(), std::min(SelectionEnd(), SelectionStart() + kImeContext)));
    case Qt::ImMaximumTextLength: return QVariant();
    default: return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// --- mouse ------------------------------------------------------------------------------------

void TextView::mousePressEvent(QMouseEvent* event) {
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
  MoveCaret(hit.offset, event->modifiers() & Qt::ShiftModifier, hit.atRowEnd);
  selectingWithMouse_ = true;
  lastMousePosition_ = event->position();
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
  if (!selectingWithMouse_ || !(event->buttons() & Qt::LeftButton)) return;
  lastMousePosition_ = event->position();
  const qreal y = event->position().y();
  if (y < 0 || y > viewport()->height()) {
    if (!autoScrollTimer_.isActive()) autoScrollTimer_.start(50, this);
  } else {
    autoScrollTimer_.stop();
  }
  const Hit hit = HitAt(event->position());
  if (hit.offset != caret_) MoveCaret(hit.offset, true, hit.atRowEnd);
}

void TextView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  selectingWithMouse_ = false;
  autoScrollTimer_.stop();
  ExportPrimarySelection();
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  SelectWordAt(HitAt(event->position()).offset);
}

void TextView::wheelEvent(QWheelEvent* event) {
  wheelRemainder_ += event->angleDelta().y();
  const int steps = wheelRemainder_ / 120;
  wheelRemainder_ -= steps * 120;
  if (steps != 0) ScrollRows(-static_cast<long>(steps) * kWheelRows);
  event->accept();
}

void TextView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

// Text dragged from elsewhere is inserted where it is dropped (files are taken by the window).
void TextView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void TextView::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void TextView::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasText()) return;
  const Hit hit = HitAt(event->position());
  caret_ = anchor_ = hit.offset;
  InsertText(ToGb(event->mimeData()->text()), EditKind::Edit);
  event->acceptProposedAction();
}

// --- focus and timers -------------------------------------------------------------------------

void TextView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  RestartBlink();
  viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  blinkTimer_.stop();
  viewport()->update();
}

void TextView::RestartBlink() {
  caretShown_ = true;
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
  if (!clipboard->supportsSelection() || !HasSelection()) return;
  class SelectionData : public QMimeData {
   public:
    explicit SelectionData(TextView* view) : view_(view) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& type) const override { return type == QLatin1String("text/plain"); }

   protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
      if (view_ == nullptr || type != QLatin1String("text/plain")) return {};
      std::string scratch;
      return ToQString(view_->document_.Range(view_->SelectionStart(), view_->SelectionEnd(), scratch));
    }

   private:
    QPointer<TextView> view_;
  };
  clipboard->setMimeData(new SelectionData(this), QClipboard::Selection);
}

}  // namespace qoxa::textview
