/*
 * Paints a tree row in three steps: match markers behind the text (only when the row is not
 * selected), the label drawn by the base delegate, then the container count at the row's right
 * edge in a quieter colour. CountText reads the model's count and array roles, and sizeHint widens
 * the row so the count fits beside the label.
 */
#include "app/qt/TreeRowDelegate.h"

#include <QApplication>
#include <QPainter>

#include "app/qt/TreeModel.h"

namespace qoxa::qt {
namespace {
// Room between the label and its count, in widths of a space.
constexpr int kCountGapSpaces = 1;

// Zero when there is no count; otherwise the gap's spaces plus the count's own advance.
int CountWidth(const QFontMetrics& metrics, const QString& count) {
  return count.isEmpty()
             ? 0
             : metrics.horizontalAdvance(QLatin1Char(' ')) * kCountGapSpaces + metrics.horizontalAdvance(count);
}
}  // namespace

QString TreeRowDelegate::CountText(const QModelIndex& index) {
  const QVariant count = index.data(TreeModel::kCountRole);
  // No count value means the row is no array or object, so nothing is drawn or added.
  if (!count.isValid()) return {};
  const bool array = index.data(TreeModel::kIsArrayRole).toBool();
  return (array ? QLatin1Char('[') : QLatin1Char('{')) + QString::number(count.toInt()) +
         (array ? QLatin1Char(']') : QLatin1Char('}'));
}

QSize TreeRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.rwidth() += CountWidth(option.fontMetrics, CountText(index));
  return size;
}

// Behind the text: a marker colour under each match, placed as the style places the text.
void TreeRowDelegate::PaintHighlights(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  // An empty or invalid pattern marks nothing.
  if (highlight_.pattern().isEmpty() || !highlight_.isValid()) return;
  const QString text = index.data().toString();
  const QWidget* widget = option.widget;
  const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  const int textLeft = option.rect.left() + style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  // A base colour with lightness under 128 counts as a dark palette and gets the darker marker.
  const bool dark = option.palette.color(QPalette::Base).lightness() < 128;
  const QColor marker = dark ? QColor(0x80, 0x66, 0x10) : QColor(0xFF, 0xE0, 0x6B);
  QRegularExpressionMatchIterator matches = highlight_.globalMatch(text);
  // At most 64 matches are marked per row; skipped empty matches still count toward the 64.
  for (int shown = 0; matches.hasNext() && shown < 64; ++shown) {
    const QRegularExpressionMatch match = matches.next();
    if (match.capturedLength() == 0) continue;
    // A match's x is the advance of the text before it, added to the text's left edge.
    const int x = textLeft + option.fontMetrics.horizontalAdvance(text.left(match.capturedStart()));
    const int width = option.fontMetrics.horizontalAdvance(match.captured());
    painter->fillRect(QRect(x, option.rect.top() + 1, width, option.rect.height() - 2), marker);
  }
}

void TreeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Painted before the label, so the text stays on top of the markers.
  if (!(option.state & QStyle::State_Selected)) PaintHighlights(painter, option, index);
  QStyledItemDelegate::paint(painter, option, index);
  const QString count = CountText(index);
  if (count.isEmpty()) return;
  // The label takes the row's width less the count's, so the count stands just after it.
  const int width = option.fontMetrics.horizontalAdvance(count);
  // Right-aligned, two pixels in from the row's right edge.
  const QRect place(option.rect.right() - width - 2, option.rect.top(), width, option.rect.height());
  QColor quiet = (option.state & QStyle::State_Selected) ? option.palette.color(QPalette::HighlightedText)
                                                         : option.palette.color(QPalette::PlaceholderText);
  if (option.state & QStyle::State_Selected) quiet.setAlphaF(0.7f);
  // Save and restore keep the pen and font changes from reaching later painting.
  painter->save();
  painter->setPen(quiet);
  painter->setFont(option.font);
  painter->drawText(place, Qt::AlignLeft | Qt::AlignVCenter, count);
  painter->restore();
}

}  // namespace qoxa::qt
