// Where rows are and how they are drawn: geometry, scrolling, rows and painting.
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLine>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/CodePage.h"
#include "textview/ShownText.h"
#include "textview/TextView.h"

namespace qoxa::textview {

namespace {

constexpr int kPadding = 4;                     // between the margin (or the edge) and the text
constexpr size_t kKeyLookahead = 512;           // bytes read after a row to tell a key from a string value
constexpr size_t kLexBytesPerPaint = 2u << 20;  // a few ms of lexing; more is done in the background

// The JSON colours of a white page, and of a dark one (lighter tones of the same hues).
QColor ColourOf(Colour colour, bool dark) {
  switch (colour) {
    case Colour::Key: return dark ? QColor(0x9C, 0xDC, 0xFE) : QColor(0x04, 0x51, 0xA5);
    case Colour::String: return dark ? QColor(0xCE, 0x91, 0x78) : QColor(0xA3, 0x15, 0x15);
    case Colour::Escape: return dark ? QColor(0xD7, 0xBA, 0x7D) : QColor(0xC2, 0x6A, 0x00);
    case Colour::Number: return dark ? QColor(0xB5, 0xCE, 0xA8) : QColor(0x09, 0x86, 0x58);
    case Colour::Keyword: return dark ? QColor(0x56, 0x9C, 0xD6) : QColor(0x00, 0x00, 0xFF);
    case Colour::Punctuation: return dark ? QColor(0xA8, 0xA8, 0xA8) : QColor(0x55, 0x55, 0x55);
    case Colour::Plain: break;
  }
  return {};
}

}  // namespace

int TextView::RowText::UnitOf(size_t offset) const {
  const size_t rel = offset - start;
  const auto it =
      std::lower_bound(unitOffsets.begin(), unitOffsets.end(), rel, [](uint32_t unit, size_t r) { return unit < r; });
  return static_cast<int>(it - unitOffsets.begin());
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
  // The height is at least 1, so the divisions by rowHeight_ in VisibleRows and HitAt never divide
  // by zero.
  rowHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
  ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
  tabWidth_ = 4 * metrics.horizontalAdvance(QLatin1Char(' '));
  // Cached advances and laid-out rows depend on the font, so both are dropped, and UpdateGeometry
  // gives the layout its width again.
  advances_.Clear();
  layout_.Invalidate();
  UpdateGeometry();
}

// The margin fits the line count's digits, at least 4 of them, plus one spare digit's width: 50
// lines get 5 zero-widths, and 123456 lines get 7.
void TextView::UpdateGeometry() {
  int margin = 0;
  if (lineNumbers_) {
    const int digits = std::max(4, static_cast<int>(std::to_string(document_.LineCount()).size()));
    margin = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0')) * (digits + 1)));
  }
  const float width = static_cast<float>(viewport()->width() - margin - 2 * kPadding);
  // Only a change of margin, wrap width or tab width resets the layout. Rows then break in new
  // places, so the cached MaxTop is stale, and top_ is moved back to the start of the row that now
  // holds it.
  if (margin != marginWidth_ || width != layout_.Width() || static_cast<float>(tabWidth_) != layout_.TabWidth()) {
    marginWidth_ = margin;
    layout_.SetWidth(width, static_cast<float>(tabWidth_));
    maxTopKnown_ = false;
    top_ = layout_.RowStartOf(top_);
  }
}

// The count is at least 1, even when the viewport is shorter than one row.
int TextView::VisibleRows() const { return std::max(1, viewport()->height() / rowHeight_); }

int TextView::TextLeft() const { return marginWidth_ + kPadding; }

// The highest top that still fills the view: from the start of the document's last row, it steps
// back VisibleRows-1 rows, so 30 visible rows step back 29. It stays cached until resize, font or
// geometry changes clear maxTopKnown_.
size_t TextView::MaxTop() {
  if (!maxTopKnown_) {
    maxTop_ = layout_.MoveRows(layout_.RowStartOf(document_.Size()), -(VisibleRows() - 1));
    maxTopKnown_ = true;
  }
  return maxTop_;
}

void TextView::UpdateScrollBar() {
  const size_t maxTop = MaxTop();
  // Each scroll-bar step stands for scrollScale_ bytes, so the range fits in an int. Below
  // INT_MAX/2 bytes the scale is 1. For a maxTop of 3,000,000,000, the quotient is 2 and the scale
  // is 3, which gives a range of about 1e9.
  scrollScale_ = maxTop / static_cast<size_t>(std::numeric_limits<int>::max() / 2) + 1;
  QScrollBar* bar = verticalScrollBar();
  // While this is set, scrollContentsBy ignores the bar's value changes, so a top set in code is
  // not rounded to a multiple of the scale.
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
  // A value that still matches top_ leaves it alone, so a top between two scaled steps is not
  // moved.
  if (value == static_cast<int>(top_ / scrollScale_)) return;
  // The value is turned back into bytes and capped at MaxTop. It is then snapped to a caret stop
  // and that stop's row start, so top_ is always a row start.
  const size_t offset = std::min(static_cast<size_t>(value) * scrollScale_, MaxTop());
  top_ = layout_.RowStartOf(document_.CaretStopAtOrBefore(offset));
  viewport()->update();
}

void TextView::SetTop(size_t rowStart) {
  // The cap keeps the document's last row from scrolling above the bottom of the view.
  top_ = std::min(rowStart, MaxTop());
  UpdateScrollBar();
  viewport()->update();
}

void TextView::ScrollRows(long rows) {
  size_t top = layout_.MoveRows(top_, rows);
  if (rows > 0) top = std::min(top, MaxTop());
  SetTop(top);
}

// A row above the top becomes the top. Otherwise it walks down from the top; a row found within
// the view, or the document's end, leaves the view as it is. Any other row is put on the last
// visible row. With 20 visible rows, rows 0 to 19 are checked, and a later row becomes row 19.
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
  // bytes is only used while scratch is in scope.
  const std::string_view bytes = document_.Range(row.start, row.end, scratch);
  row.text.reserve(static_cast<qsizetype>(bytes.size()));
  row.unitOffsets.reserve(bytes.size() + 1);
  for (size_t i = 0; i < bytes.size();) {
    char32_t c;
    // Each character is shown through Shown as one or more UTF-16 units. Every unit records the
    // row-relative byte where its character starts, so no offset falls between the units of one
    // character.
    const size_t length = platform::DecodeGb18030Char(bytes, i, c);
    const qsizetype before = row.text.size();
    AppendUnits(row.text, Shown(c));
    for (qsizetype u = before; u < row.text.size(); ++u) row.unitOffsets.push_back(static_cast<uint32_t>(i));
    i += length;
  }
  // A final entry holds the row's length, so the row end maps to text.size().
  row.unitOffsets.push_back(static_cast<uint32_t>(bytes.size()));
  return row;
}

// Byte ranges are clipped to the row and turned into unit ranges. With a null lexBudget (hit
// testing and caret x) no colours are computed.
void TextView::LayOutRow(const RowText& row, QTextLayout& layout, size_t* lexBudget) {
  QList<QTextLayout::FormatRange> formats;
  const auto addRange = [&](size_t from, size_t to, const QTextCharFormat& format) {
    from = std::max(from, row.start);
    to = std::min(to, row.end);
    if (from >= to) return;
    const int start = row.UnitOf(from);
    formats.append({start, row.UnitOf(to) - start, format});
  };
  // A row farther from what was lexed so far than the paint may lex is drawn without colours at
  // first, and nothing is lexed for it here: the lexer catches up in the background (see
  // timerEvent) and the row is drawn again. A jump far into a long line costs no lexing before it
  // is shown.
  std::optional<LexCheckpoints::Point> lexed;
  if (lexBudget != nullptr && row.end > row.start) {
    // toLex is how far the lexer must scan to reach the row. The budget is shared by the rows of
    // one paint and shrinks with each of them. If no start is found, the budget drops to 0 and
    // later rows skip lexing.
    const size_t toLex = document_.BytesToLexBefore(row.start);
    if (toLex <= *lexBudget) {
      lexed = document_.LexStartBefore(row.start, *lexBudget);
      *lexBudget = lexed ? *lexBudget - toLex : 0;
    }
    if (!lexed && !lexTimer_.isActive()) lexTimer_.start(0, this);
  }
  if (lexed) {
    const LexCheckpoints::Point lexStart = *lexed;
    const size_t lineEnd = document_.LineEnd(document_.LineOf(row.start));
    std::string scratch;
    // The window runs from the lex checkpoint past the row, capped at the line end. The spans come
    // back relative to the window, so lexStart.offset is added back.
    const std::string_view window =
        document_.Range(lexStart.offset, std::min(row.end + kKeyLookahead, lineEnd), scratch);
    std::vector<ColourSpan> spans;
    ColourRow(window, 0, lexStart.state, row.start - lexStart.offset, row.end - lexStart.offset, spans);
    for (const ColourSpan& span : spans) {
      QTextCharFormat format;
      format.setForeground(ColourOf(span.colour, dark_));
      addRange(lexStart.offset + span.from, lexStart.offset + span.to, format);
    }
  }
  // The search mark is added after the colours, as a background only.
  if (markTo_ > markFrom_) {
    QTextCharFormat format;
    format.setBackground(dark_ ? QColor(0x61, 0x51, 0x1A) : QColor(0xFF, 0xE8, 0x8C));
    addRange(markFrom_, markTo_, format);
  }
  QString text = row.text;
  // The input method's text being composed is shown at the caret, underlined.
  const bool composing = !preedit_.isEmpty() && caret_ >= row.start && caret_ <= row.end && CaretRow() == row.start;
  if (composing) {
    const int at = row.UnitOf(caret_);
    text.insert(at, preedit_);
    // Ranges at or after the insertion move right by the composed length, and ranges that span it
    // grow. With 2 composed units at unit 5, {7,3} becomes {9,3} and {3,4} becomes {3,6}.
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
    // The input method's formats are relative to its own text, so they are shifted to the caret's
    // unit.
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
  // Rows were already broken by layout_, so each one is laid out as a single unwrapped line, far
  // wider than any row.
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    line.setLineWidth(std::numeric_limits<int>::max() / 4);
    line.setPosition(QPointF(0, 0));
  }
  layout.endLayout();
}

// The row is built and laid out afresh, without lexing, and offset is clamped into it.
qreal TextView::XOfOffsetInRow(size_t rowStart, size_t offset) {
  const RowText row = BuildRow(rowStart);
  QTextLayout layout;
  LayOutRow(row, layout, nullptr);
  const QTextLine line = layout.lineAt(0);
  return line.isValid() ? line.cursorToX(row.UnitOf(std::clamp(offset, row.start, row.end))) : 0;
}

size_t TextView::OffsetAtXInRow(size_t rowStart, qreal x, bool& atRowEnd) {
  const RowText row = BuildRow(rowStart);
  QTextLayout layout;
  LayOutRow(row, layout, nullptr);
  const QTextLine line = layout.lineAt(0);
  const int unit = line.isValid() ? line.xToCursor(x) : 0;
  // The unit under x is clamped to 0..text.size() and mapped back to its row-relative byte.
  const size_t offset = row.start + row.unitOffsets[static_cast<size_t>(std::clamp<int>(unit, 0, row.text.size()))];
  // Past the end of a row that a long line continues below: the caret stays on this row.
  atRowEnd = offset == row.end && row.end < document_.LineEnd(document_.LineOf(row.start));
  return document_.CaretStopAtOrBefore(offset);
}

TextView::Hit TextView::HitAt(QPointF position) {
  // floor makes a point above the view give a negative count, which moves back from top_.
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
  if (lineNumbers_)
    painter.fillRect(QRect(0, area.top(), marginWidth_, area.height()),
                     dark_ ? QColor(0x25, 0x25, 0x26) : QColor(0xF0, 0xF0, 0xF0));

  const bool focused = hasFocus();
  // Selection colours come from the active or inactive palette group, by focus.
  const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
  QTextCharFormat selected;
  selected.setBackground(palette().brush(group, QPalette::Highlight));
  selected.setForeground(palette().brush(group, QPalette::HighlightedText));
  const size_t selectionFrom = SelectionStart();
  const size_t selectionTo = SelectionEnd();
  const size_t caretRow = CaretRow();
  const QFontMetricsF metrics(font());

  size_t lexBudget = kLexBytesPerPaint;  // for all the rows of this paint
  size_t rowStart = top_;
  // Rows are walked from top_ down to the viewport's bottom or the document's end. Rows above the
  // exposed area are stepped past but not drawn, because row starts are only found by walking.
  for (int y = 0; y < viewport()->height(); y += rowHeight_) {
    if (y + rowHeight_ > area.top()) {
      const RowText row = BuildRow(rowStart);
      QTextLayout layout;
      LayOutRow(row, layout, &lexBudget);
      QList<QTextLayout::FormatRange> selections;
      // This handles a selection that overlaps this row, including one that only touches its end.
      if (selectionFrom < selectionTo && selectionFrom <= row.end && selectionTo > row.start) {
        const int from = row.UnitOf(std::max(selectionFrom, row.start));
        const int to = row.UnitOf(std::min(selectionTo, row.end));
        if (to > from) selections.append({from, to - from, selected});
        // A selected line end shows as a space-wide mark after the row's text.
        const size_t line = document_.LineOf(row.start);
        // The line end counts as selected only when the selection runs past the row, the row ends
        // its line, and another line follows.
        if (selectionTo > row.end && row.end == document_.LineEnd(line) && line + 1 < document_.LineCount()) {
          const qreal x = TextLeft() + layout.lineAt(0).naturalTextWidth();
          painter.fillRect(QRectF(x, y, metrics.horizontalAdvance(QLatin1Char(' ')), rowHeight_),
                           selected.background());
        }
      }
      layout.draw(&painter, QPointF(TextLeft(), y), selections);
      // A number is drawn only on a line's first row; the rows a long line continues on get none.
      if (lineNumbers_ && rowStart == document_.LineStart(document_.LineOf(rowStart))) {
        painter.setPen(dark_ ? QColor(0x85, 0x85, 0x85) : QColor(0x80, 0x80, 0x80));
        painter.drawText(QRect(0, y, marginWidth_ - kPadding / 2, rowHeight_), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(document_.LineOf(rowStart) + 1));
      }
      // While composing, the caret is drawn whatever the blink state, at preeditCursor_ within the
      // composed text.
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
  // This is reset even when the width is unchanged, because the height alone changes VisibleRows.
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

// dark_ also picks the JSON colours, the mark, the margin and the numbers in LayOutRow and
// paintEvent.
void TextView::SetDarkColours(bool dark) {
  dark_ = dark;
  QPalette colours = palette();
  colours.setColor(QPalette::Base, dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(Qt::white));
  colours.setColor(QPalette::Text, dark ? QColor(0xD4, 0xD4, 0xD4) : QColor(Qt::black));
  setPalette(colours);
  viewport()->update();
}

void TextView::SetLineNumbersVisible(bool visible) {
  lineNumbers_ = visible;
  UpdateGeometry();
  UpdateScrollBar();
  viewport()->update();
}

}  // namespace qoxa::textview
