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

QModelIndex TreeModel::IndexAt(int row, int position) const {
  return createIndex(row, 0, static_cast<quintptr>(position));
}

QModelIndex TreeModel::IndexOf(int position) const {
  if (position < 0 || position >= ItemCount()) return {};
  return IndexAt(rows_.RowOf(position), position);
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  const int parentPosition = parent.isValid() ? PositionOf(parent) : -1;
  const int child = rows_.ChildAt(parentPosition, row);
  if (child < 0) return {};
  return IndexAt(row, child);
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
  if (role == Qt::ToolTipRole) return ToolTipText(label_);
  if (!platform::HasNonAscii(label_)) return QString::fromLatin1(label_.data(), static_cast<qsizetype>(label_.size()));
  const std::string utf8 = platform::Gb18030ToUtf8(label_);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The label whole, up to kToolTipCharacters (then cut, with an ellipsis), in lines of
// kToolTipLineCharacters: a long string value can be read without selecting it, and a tooltip
// never grows wider than the screen.
QString TreeModel::ToolTipText(std::string_view label) {
  // At most four bytes a character: no more needs converting.
  const std::string utf8 = platform::Gb18030ToUtf8(label.substr(0, 4 * kToolTipCharacters + 4));
  const QString whole = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  QString text;
  qsizetype characters = 0;
  for (qsizetype i = 0; i < whole.size(); ++characters) {
    if (characters == kToolTipCharacters) {
      text += QChar(0x2026);
      break;
    }
    if (characters > 0 && characters % kToolTipLineCharacters == 0) text += QLatin1Char('\n');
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
  if (rows_.ChildCount(position) == 0) itemFlags |= Qt::ItemNeverHasChildren;  // lets the view skip looking
  return itemFlags;
}

}  // namespace qoxa::qt
