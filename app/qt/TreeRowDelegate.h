#pragma once
// Draws a tree row: the label as the item delegate draws it, then, for an array or an object, how
// many items it holds in a quieter colour. The count is drawn only: it is no part of the label's
// text, of what is copied or of what find looks at.
#include <QRegularExpression>
#include <QStyledItemDelegate>

namespace qoxa::qt {

class TreeRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The count as a row shows it: "{3}" for an object of three members, "[3]" for an array of
  // three elements; empty for a row that is no container.
  static QString CountText(const QModelIndex& index);

  // Marks what `pattern` matches in each row's text (plain text or a regular expression); an
  // invalid pattern marks nothing.
  void SetHighlight(const QRegularExpression& pattern) { highlight_ = pattern; }
  void ClearHighlight() { highlight_ = QRegularExpression(); }
  const QRegularExpression& Highlight() const { return highlight_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  void PaintHighlights(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  QRegularExpression highlight_;
};

}  // namespace qoxa::qt
