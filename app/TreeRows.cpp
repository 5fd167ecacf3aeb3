#include "app/TreeRows.h"

#include <algorithm>

namespace qoxa::app {

// A counting sort of the items by parent. The counts go one place to the right of their parent,
// so that the running sum leaves each parent's start in its own place; filling moves every start
// to its end, which is the next parent's start, and one shift back to the right restores them.
// The items are visited in list order, so every item's children come out in list order too.
void TreeRows::BuildIndex() const {
  const auto size = static_cast<size_t>(ItemCount());
  starts_.assign(size + 1, 0);
  children_.resize(size > 0 ? size - 1 : 0);
  for (size_t item = 1; item < size; ++item) ++starts_[static_cast<size_t>(items_->Parent(item)) + 1];
  for (size_t parent = 1; parent <= size; ++parent) starts_[parent] += starts_[parent - 1];
  for (size_t item = 1; item < size; ++item)
    children_[static_cast<size_t>(starts_[static_cast<size_t>(items_->Parent(item))]++)] = static_cast<int32_t>(item);
  for (size_t parent = size; parent > 0; --parent) starts_[parent] = starts_[parent - 1];
  starts_[0] = 0;
}

int TreeRows::ChildCount(int parent) const {
  if (parent < 0) return ItemCount() > 0 ? 1 : 0;
  if (parent >= ItemCount()) return 0;
  return static_cast<int>(EndOfChildren(parent) - FirstChild(parent));
}

int TreeRows::ChildAt(int parent, int row) const {
  if (row < 0 || row >= ChildCount(parent)) return -1;
  if (parent < 0) return 0;
  return FirstChild(parent)[row];
}

int TreeRows::RowOf(int item) const {
  if (item < 0 || item >= ItemCount()) return -1;
  const int32_t parent = items_->Parent(static_cast<size_t>(item));
  if (parent < 0) return 0;
  const int32_t* first = FirstChild(parent);
  return static_cast<int>(std::lower_bound(first, EndOfChildren(parent), item) - first);
}

}  // namespace qoxa::app
