#include "app/qt/TreeModel.h"

#include <algorithm>
#include <utility>

#include "app/qt/FreeLater.h"
#include "platform/CodePage.h"
#include "textview/ShownText.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::qt {

TreeModel::TreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void TreeModel::Load(std::shared_ptr<const app::TreeItems> items) {
  beginResetModel();
  outline_.reset();
  RetireRows();
  if (items && items->Size() == 0) items.reset();
  items_ = std::move(items);
  rowItems_ = items_;
  rows_ = app::TreeRows(rowItems_.get());
  endResetModel();
}

void TreeModel::LoadPrepared(std::unique_ptr<app::PreparedTree> prepared) {
  if (!prepared || !prepared->items || prepared->items->Size() == 0) {
    Load(prepared ? std::move(prepared->items) : nullptr);
    return;
  }
  beginResetModel();
  RetireRows();
  items_ = prepared->items;
  rowItems_ = items_;
  Adopt(std::move(prepared));
  endResetModel();
}

void TreeModel::ShowSomePrepared(std::unique_ptr<app::PreparedTree> prepared, std::vector<int32_t> positions) {
  if (!prepared || !prepared->items || positions.empty() || positions.size() != prepared->items->Size()) {
    ShowSome(prepared ? std::move(prepared->items) : nullptr, std::move(positions));
    return;
  }
  beginResetModel();
  KeepWholeRows();
  rowItems_ = prepared->items;
  positions_ = std::move(positions);
  Adopt(std::move(prepared));
  endResetModel();
}

void TreeModel::Adopt(std::unique_ptr<app::PreparedTree> prepared) {
  rows_ = std::move(prepared->rows);
  outline_ = std::move(prepared->outline);
}

std::optional<app::TreeOutline> TreeModel::TakeOutline() { return std::exchange(outline_, std::nullopt); }

void TreeModel::ShowSome(std::shared_ptr<const app::TreeItems> rowItems, std::vector<int32_t> positions) {
  beginResetModel();
  outline_.reset();
  KeepWholeRows();
  rowItems_ = std::move(rowItems);
  positions_ = std::move(positions);
  if (!rowItems_ || positions_.size() != rowItems_->Size()) {
    rowItems_ = items_;
    positions_.clear();
  } else if (positions_.empty()) {
    rowItems_.reset();  // nothing shown (and no rows for the view to lay out)
  }
  rows_ = app::TreeRows(rowItems_.get(), !positions_.empty());
  endResetModel();
}

void TreeModel::ShowAll() {
  if (ShowsAll()) return;
  beginResetModel();
  outline_.reset();
  std::optional<app::TreeRows> whole = std::exchange(wholeRows_, std::nullopt);
  RetireRows();
  rowItems_ = items_;
  rows_ = whole ? std::move(*whole) : app::TreeRows(rowItems_.get());
  endResetModel();
}

// Some items come to be shown: the whole tree's rows are kept for ShowAll, the others let go.
void TreeModel::KeepWholeRows() {
  std::optional<app::TreeRows> whole =
      ShowsAll() && items_ ? std::optional<app::TreeRows>(std::move(rows_)) : std::exchange(wholeRows_, std::nullopt);
  RetireRows();
  wholeRows_ = std::move(whole);
}

// The rows shown and, while some items are shown, the whole tree's rows kept beside them.
void TreeModel::RetireRows() {
  struct Retired {
    std::shared_ptr<const app::TreeItems> rowItems;
    std::vector<int32_t> positions;
    app::TreeRows rows;
    std::optional<app::TreeRows> wholeRows;
  };
  const size_t items = static_cast<size_t>(RowItemCount()) + (wholeRows_ ? static_cast<size_t>(ItemCount()) : 0);
  FreeLater(Retired{std::move(rowItems_), std::move(positions_), std::move(rows_), std::move(wholeRows_)}, items);
  rowItems_.reset();
  positions_.clear();
  rows_ = app::TreeRows();
  wholeRows_.reset();
}

void TreeModel::Clear() { Load(nullptr); }

std::string TreeModel::Label(int position) const {
  std::string label;
  if (position >= 0 && position < ItemCount()) items_->Label(static_cast<size_t>(position), label);
  return label;
}

QModelIndex TreeModel::IndexOf(int position) const {
  if (position < 0 || position >= ItemCount()) return {};
  if (positions_.empty()) return IndexOfRowItem(position);
  const auto found = std::lower_bound(positions_.begin(), positions_.end(), position);
  if (found == positions_.end() || *found != position) return {};
  return IndexOfRowItem(static_cast<int>(found - positions_.begin()));
}

QModelIndex TreeModel::IndexOfRowItem(int rowItem) const {
  if (rowItem < 0 || rowItem >= RowItemCount()) return {};
  return createIndex(rows_.RowOf(rowItem), 0, static_cast<quintptr>(rowItem));
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  const int parentPosition = parent.isValid() ? RowItemOf(parent) : -1;
  const int child = rows_.ChildAt(parentPosition, row);
  if (child < 0) return {};
  return createIndex(row, 0, static_cast<quintptr>(child));
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
  const int position = RowItemOf(child);
  if (position < 0) return {};
  return IndexOfRowItem(rowItems_->Parent(static_cast<size_t>(position)));
}

int TreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return rows_.ChildCount(parent.isValid() ? RowItemOf(parent) : -1);
}

int TreeModel::columnCount(const QModelIndex&) const { return 1; }

bool TreeModel::hasChildren(const QModelIndex& parent) const {
  return parent.column() <= 0 && rows_.ChildCount(parent.isValid() ? RowItemOf(parent) : -1) > 0;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
  const int position = RowItemOf(index);
  if (position < 0) return {};
  if (role == kCountRole || role == kIsArrayRole) {
    const tree::DocType type = rowItems_->Document().NodeType(rowItems_->Node(static_cast<size_t>(position)));
    if (type != tree::DocType::Array && type != tree::DocType::Object) return {};
    if (role == kIsArrayRole) return type == tree::DocType::Array;
    return rowItems_->ChildCount(static_cast<size_t>(position));
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  rowItems_->Label(static_cast<size_t>(position), label_);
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
// A row is one line: a line break would hide the rest of the label, so line breaks, tabs and the
// other control characters are drawn as visible symbols (only the row's text: the label itself,
// its copies and find are unchanged).
QString TreeModel::RowText(std::string_view label) {
  QString text = Shortened(label, kRowCharacters);
  for (QChar& unit : text) {
    const char16_t c = unit.unicode();
    if (c == u'\n' || c == 0x2028 || c == 0x2029) {
      unit = QChar(0x23CE);  // ⏎
    } else if (c == u'\t') {
      unit = QChar(0x2192);  // →
    } else if (c < 0x20 || c == 0x7F) {
      unit = QChar(static_cast<char16_t>(textview::Shown(c)));  // the source box's control pictures
    }
  }
  return text;
}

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
  const int position = RowItemOf(index);
  if (position < 0) return Qt::NoItemFlags;
  Qt::ItemFlags itemFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (rows_.ChildCount(position) == 0) itemFlags |= Qt::ItemNeverHasChildren;
  return itemFlags;
}

}  // namespace qoxa::qt
