#pragma once
// The rows of a tree view over TreeItems: which item is row r under an item, and which row an
// item is. The first question builds an index of every item's children in one pass over the
// parents (a counting sort: where each item's children start, and the children in order; eight
// bytes an item), so a count of rows and a row are then a lookup and an item's row a binary
// search among its siblings. Only the window's tree view makes one: the command-line tool and
// find walk the items in list order instead.
#include <cstdint>
#include <vector>

#include "app/TreeItems.h"

namespace qoxa::app {

class TreeRows {
 public:
  explicit TreeRows(const TreeItems* items = nullptr) : items_(items) {}

  // Parent -1 is the top level, which holds the root alone.
  int ChildCount(int parent) const {
    if (parent < 0) return ItemCount() > 0 ? 1 : 0;
    if (parent >= ItemCount()) return 0;
    return Start(parent + 1) - Start(parent);
  }
  // The item at `row` under `parent`; -1 when there is none.
  int ChildAt(int parent, int row) const {
    if (row < 0 || row >= ChildCount(parent)) return -1;
    return parent < 0 ? 0 : children_[static_cast<size_t>(Start(parent) + row)];  // ChildCount built the index
  }
  // The row of an item under its parent; -1 for an item that does not exist.
  int RowOf(int item) const;

 private:
  int ItemCount() const { return items_ == nullptr ? 0 : static_cast<int>(items_->Size()); }
  // Where the children of `item` start in children_; they end where the next item's start.
  int32_t Start(int item) const {
    if (starts_.empty()) BuildIndex();
    return starts_[static_cast<size_t>(item)];
  }
  void BuildIndex() const;

  const TreeItems* items_;
  mutable std::vector<int32_t> starts_;    // per item, and one past the last
  mutable std::vector<int32_t> children_;  // every item but the root, grouped by parent, in list order
};

}  // namespace qoxa::app
