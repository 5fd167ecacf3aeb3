#pragma once
// The rows of a tree view over TreeItems: which item is row r under an item, and which row an
// item is. The children of an item are found the first time someone asks for them and kept, so
// a view pays only for the items it opens; the count of children comes from the document.
#include <cstdint>
#include <unordered_map>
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
  // The row of an item under its parent.
  int RowOf(int item) const;

 private:
  const std::vector<int32_t>& ChildrenOf(int parent) const;

  const TreeItems* items_;
  mutable std::unordered_map<int32_t, std::vector<int32_t>> children_;
};

}  // namespace qoxa::app
