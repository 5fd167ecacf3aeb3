#include "app/qt/TreeModel.h"

#include <utility>

#include "platform/CodePage.h"

namespace qoxa::qt {

TreeModel::TreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void TreeModel::Load(std::shared_ptr<const app::TreeItems> items) {
  beginResetModel();
  if (items && items->Size() == 0) items.reset();
  items_ = std::move(items);
  rows_ = app::TreeRows(items_.get());
  endResetModel();
}

void TreeModel::Clear() { Load(nullptr); }

std::string TreeModel::Label(int position) const {
  std::string label;
  if (position >= 0 && position < ItemCount()) items_->Label(static_cast<size_t>(position), label);
  return label;
}

QModelIndex TreeModel::IndexOf(int position) const {
  if (position < 0 || position >= ItemCount()) return {};
  return createIndex(rows_.RowOf(position), 0, static_cast<quintptr>(position));
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  const int parentPosition = parent.isValid() ? PositionOf(parent) : -1;
  const int child = rows_.ChildAt(parentPosition, row);
  if (child < 0) return {};
  return createIndex(row, 0, static_cast<quintptr>(child));
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
  const int position = PositionOf(child);
  if (position < 0) return {};
  return IndexOf(items_->Parent(static_cast<size_t>(position)));
}

int TreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return rows_.ChildCount(parent.isValid() ? PositionOf(parent) : -1);
}

int TreeModel::columnCount(const QModelIndex&) const { return 1; }

bool TreeModel::hasChildren(const QModelIndex& parent) const {
  return parent.column() <= 0 && rows_.ChildCount(parent.isValid() ? PositionOf(parent) : -1) > 0;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
  const int position = PositionOf(index);
  if (position < 0 || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  items_->Label(static_cast<size_t>(position), label_);
  return role == Qt::ToolTipRole ? ToolTipText(label_) : RowText(label_);
}

// At most four bytes a character: no more than that of the label needs converting.
QString TreeModel::Shortened(std::string_view label, qsizetype characters) {
  const std::string_view head = label.substr(0, 4 * static_cast<size_t>(characters) + 4);
  QString text;
  if (!platform::HasNonAscii(head)) {
    text = QString::fromLatin1(head.data(), static_cast<qsizetype>(head.size()));
  } else {
    const std::string utf8 = platform::Gb18030ToUtf8(head);
    text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  }
  // Counted in characters: a surrogate pair is one.
  qsizetype units = 0;
  for (qsizetype counted = 0; units < text.size(); ++counted) {
    if (counted == characters) {
      text.truncate(units);
      return text + QChar(0x2026);
    }
    units += text[units].isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
  }
  return text;
}

// A row shows a long label cut: laying out millions of characters took seconds at every paint.
QString TreeModel::RowText(std::string_view label) { return Shortened(label, kRowCharacters); }

// The label whole, up to kToolTipCharacters (then cut, with an ellipsis), in lines of
// kToolTipLineCharacters: a long string value can be read without selecting it, and a tooltip
// never grows wider than the screen.
QString TreeModel::ToolTipText(std::string_view label) {
  const QString whole = Shortened(label, kToolTipCharacters);
  QString text;
  qsizetype characters = 0;
  for (qsizetype i = 0; i < whole.size(); ++characters) {
    if (characters > 0 && characters < kToolTipCharacters && characters % kToolTipLineCharacters == 0) {
      text += QLatin1Char('\n');
    }
    const qsizetype units = whole[i].isHighSurrogate() && i + 1 < whole.size() ? 2 : 1;
    text += whole.mid(i, units);
    i += units;
  }
  return text;
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const {
  const int position = PositionOf(index);
  if (position < 0) return Qt::NoItemFlags;
  Qt::ItemFlags itemFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (rows_.ChildCount(position) == 0) itemFlags |= Qt::ItemNeverHasChildren;
  return itemFlags;
}

}  // namespace qoxa::qt
