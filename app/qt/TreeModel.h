#pragma once
// The tree view's model: a read-only view over the items an import hands over in one operation.
// Rows are found when the view asks for them: the children of an item the first time the view
// opens it, each label when its row is drawn (made from the tree document, then converted to
// Unicode), so only what is visible pays. Millions of items and any depth of nesting are fine:
// nothing recurses.
#include <QAbstractItemModel>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/PreparedTree.h"
#include "app/TreeItems.h"
#include "app/TreeRows.h"

namespace qoxa::qt {

class TreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit TreeModel(QObject* parent = nullptr);

  // Replaces every item in one model reset.
  void Load(std::shared_ptr<const app::TreeItems> items);
  // The same with the rows and the outline readied for the items (off the window's thread): the
  // model takes the rows, the view the outline (TakeOutline), so nothing passes over the items.
  void LoadPrepared(std::unique_ptr<app::PreparedTree> prepared);
  void Clear();
  // Shows only some of the items (a filter's: each with its ancestors), in one model reset:
  // `rowItems` are items of their own over the same document, item i being item positions[i]
  // (rising) of Items(). ShowAll shows every item again, with the rows the whole tree had (the
  // view likewise keeps its outline of them).
  void ShowSome(std::shared_ptr<const app::TreeItems> rowItems, std::vector<int32_t> positions);
  void ShowSomePrepared(std::unique_ptr<app::PreparedTree> prepared, std::vector<int32_t> positions);
  void ShowAll();
  bool ShowsAll() const { return rowItems_ == items_; }

  // Positions are the items' indexes in list order; -1 means none.
  int ItemCount() const { return items_ ? static_cast<int>(items_->Size()) : 0; }
  std::string Label(int position) const;  // GB18030 bytes; empty for a position that does not exist
  const std::shared_ptr<const app::TreeItems>& Items() const { return items_; }
  // Invalid for an item not shown.
  QModelIndex IndexOf(int position) const;
  int PositionOf(const QModelIndex& index) const {
    const int rowItem = RowItemOf(index);
    return rowItem < 0 || positions_.empty() ? rowItem : positions_[static_cast<size_t>(rowItem)];
  }

  // The items the rows show (Items() unless some are shown), as the tree view lays them out.
  const std::shared_ptr<const app::TreeItems>& RowItems() const { return rowItems_; }
  int RowItemOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return -1;
    return static_cast<int>(index.internalId());
  }
  QModelIndex IndexOfRowItem(int rowItem) const;
  // The outline readied for the row items the last reset showed, taken once by the view as it
  // resets; empty when none was readied.
  std::optional<app::TreeOutline> TakeOutline();

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Besides the label: how many items an array or an object holds (no value for other items),
  // and whether it is an array.
  static constexpr int kCountRole = Qt::UserRole + 1;
  static constexpr int kIsArrayRole = Qt::UserRole + 2;

  // What an item's row and its tooltip show of its label.
  static constexpr qsizetype kRowCharacters = 4000;
  static constexpr qsizetype kToolTipCharacters = 4000;
  static constexpr qsizetype kToolTipLineCharacters = 100;
  static QString RowText(std::string_view label);
  static QString ToolTipText(std::string_view label);

 private:
  // The label converted, cut after `characters` characters with an ellipsis.
  static QString Shortened(std::string_view label, qsizetype characters);
  int RowItemCount() const { return rowItems_ ? static_cast<int>(rowItems_->Size()) : 0; }
  // Lets go of the rows shown (freed off the window's thread when big).
  void RetireRows();
  void KeepWholeRows();
  // Takes the rows of a prepared tree and keeps its outline for the view.
  void Adopt(std::unique_ptr<app::PreparedTree> prepared);
  std::shared_ptr<const app::TreeItems> items_;
  std::shared_ptr<const app::TreeItems> rowItems_;
  std::vector<int32_t> positions_;  // of the row items in items_; empty while they are items_
  app::TreeRows rows_;
  std::optional<app::TreeOutline> outline_;
  // The whole tree's rows while some items are shown, for ShowAll to take back.
  std::optional<app::TreeRows> wholeRows_;
  mutable std::string label_;  // reused for every label drawn
};

}  // namespace qoxa::qt
