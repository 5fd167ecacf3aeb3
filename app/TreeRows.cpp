#include "app/TreeRows.h"

#include <algorithm>

namespace qoxa::app {

// A counting sort of the items by parent. Each count goes one place to the right of its parent,
// so that the running sum leaves each parent's start in the parent's own place; filling moves
// every start to its end, which is the next parent's start, and one shift to the right restores
// them. The items are visited in list order, so each item's children come out in list order too.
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

int TreeRows::RowOf(int item) const {
  if (item < 0 || item >= ItemCount()) return -1;
  const int32_t parent = items_->Parent(static_cast<size_t>(item));
  if (parent < 0) return 0;
  const int32_t start = Start(parent);  // builds the index first if needed
  const auto first = children_.begin() + start;
  return static_cast<int>(std::lower_bound(first, children_.begin() + Start(parent + 1), item) - first);
}

}  // namespace qoxa::app
