#pragma once
// The tree view's model: a read-only view over the items an import hands over in one operation.
// Rows are found when the view asks for them: the children of an item the first time the view
// opens it, each label when its row is drawn (made from the tree document, then converted to
// Unicode), so only what is visible pays. Millions of items and any depth of nesting are fine:
// nothing recurses.
#include <QAbstractItemModel>
#include <memory>
#include <string>
#include <string_view>

#include "app/TreeItems.h"
#include "app/TreeRows.h"

namespace qoxa::qt {

class TreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit TreeModel(QObject* parent = nullptr);

  // Replaces every item in one model reset.
  void Load(std::shared_ptr<const app::TreeItems> items);
  void Clear();

  // Positions are the items' indexes in list order; -1 means none.
  int ItemCount() const { return items_ ? static_cast<int>(items_->Size()) : 0; }
  std::string Label(int position) const;  // GB18030 bytes; empty for a position that does not exist
  const std::shared_ptr<const app::TreeItems>& Items() const { return items_; }
  QModelIndex IndexOf(int position) const;
  int PositionOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return -1;
    return static_cast<int>(index.internalId());
  }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // What an item's row and its tooltip show of its label.
  static constexpr qsizetype kRowCharacters = 4000;
  static constexpr qsizetype kToolTipCharacters = 4000;
  static constexpr qsizetype kToolTipLineCharacters = 100;
  static QString RowText(std::string_view label);
  static QString ToolTipText(std::string_view label);

 private:
  // The label converted, cut after `characters` characters with an ellipsis.
  static QString Shortened(std::string_view label, qsizetype characters);
  std::shared_ptr<const app::TreeItems> items_;
  app::TreeRows rows_;
  mutable std::string label_;  // reused for every label drawn
};

}  // namespace qoxa::qt
