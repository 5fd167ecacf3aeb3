#pragma once
// The rows of a tree view over TreeItems: which item is row r under an item, and which row an
// item is. The first question builds an index of every item's children in one pass over the
// parents (counting sort: a start per item and the children in order, eight bytes an item), so a
// row, a count of rows and an item's row are then a lookup or a short binary search. Only the
// window's tree view makes one: the command-line tool and find walk the items in order instead.
#include <cstdint>
#include <vector>

#include "app/TreeItems.h"

namespace qoxa::app {

class TreeRows {
 public:
  explicit TreeRows(const TreeItems* items = nullptr) : items_(items) {}

  // Parent -1 is the top level, which holds the root alone.
  int ChildCount(int parent) const;
  // The item at `row` under `parent`; -1 when there is none.
  int ChildAt(int parent, int row) const;
  // The row of an item under its parent; -1 for an item that does not exist.
  int RowOf(int item) const;

 private:
  int ItemCount() const { return items_ == nullptr ? 0 : static_cast<int>(items_->Size()); }
  void BuildIndex() const;
  // The children of `parent` (0 <= parent < ItemCount()), in order: from its start in children_
  // up to the next item's start.
  const int32_t* FirstChild(int parent) const {
    if (starts_.empty()) BuildIndex();
    return children_.data() + starts_[static_cast<size_t>(parent)];
  }
  const int32_t* EndOfChildren(int parent) const {
    if (starts_.empty()) BuildIndex();
    return children_.data() + starts_[static_cast<size_t>(parent) + 1];
  }

  const TreeItems* items_;
  mutable std::vector<int32_t> starts_;    // per item, and one past the last
  mutable std::vector<int32_t> children_;  // every item but the root, grouped by parent, in list order
};

}  // namespace qoxa::app
