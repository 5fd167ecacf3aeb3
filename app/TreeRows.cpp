#include "app/TreeRows.h"

#include <algorithm>

namespace qoxa::app {
namespace {

// The index is built once the items read one by one add up to this many times the item count
// (reading the children of the first items opened, even of a whole 1 GB document's root and one
// of its parts, stays below it), or once this many items had their children read: that bounds
// the sorted list of them searched and inserted into (an expand-all gets there in a moment).
constexpr size_t kReadsPerItem = 4;
constexpr size_t kMostParentsRead = 4096;

}  // namespace

int TreeRows::ChildAt(int parent, int row) const {
  if (row < 0 || row >= ChildCount(parent)) return -1;
  if (parent < 0) return 0;
  const std::span<const int32_t> children = ChildrenOf(parent);
  return static_cast<size_t>(row) < children.size() ? children[static_cast<size_t>(row)] : -1;
}

int TreeRows::RowOf(int item) const {
  if (item < 0 || item >= ItemCount()) return -1;
  const int32_t parent = items_->Parent(static_cast<size_t>(item));
  if (parent < 0) return 0;
  const std::span<const int32_t> children = ChildrenOf(parent);
  return static_cast<int>(std::lower_bound(children.begin(), children.end(), item) - children.begin());
}

std::span<const int32_t> TreeRows::ChildrenOf(int parent) const {
  const auto at = static_cast<size_t>(parent);
  if (!starts_.empty()) {
    return {children_.data() + starts_[at], static_cast<size_t>(starts_[at + 1] - starts_[at])};
  }
  auto found = foundParents_.begin() + static_cast<std::ptrdiff_t>(lastFound_);
  if (lastFound_ >= foundParents_.size() || found->parent != parent) {
    found = std::lower_bound(foundParents_.begin(), foundParents_.end(), parent,
                             [](const Found& f, int p) { return f.parent < p; });
  }
  if (found != foundParents_.end() && found->parent == parent) {
    lastFound_ = static_cast<size_t>(found - foundParents_.begin());
    return {found_.data() + found->first, static_cast<size_t>(found->count)};
  }
  if (itemsRead_ >= kReadsPerItem * static_cast<size_t>(ItemCount()) || foundParents_.size() >= kMostParentsRead) {
    BuildIndex();
    return ChildrenOf(parent);
  }
  return ScanChildren(parent);
}

// The items after `parent` up to the end of its subtree have parents from `parent` on; its
// children are those whose parent it is. The reading stops at the last child.
std::span<const int32_t> TreeRows::ScanChildren(int parent) const {
  const auto wanted = static_cast<size_t>(items_->ChildCount(static_cast<size_t>(parent)));
  const auto first = static_cast<int32_t>(found_.size());
  const size_t size = items_->Size();
  size_t count = 0;
  size_t item = static_cast<size_t>(parent) + 1;
  for (; item < size && count < wanted; ++item) {
    const int32_t itemParent = items_->Parent(item);
    if (itemParent < parent) break;
    if (itemParent == parent) {
      found_.push_back(static_cast<int32_t>(item));
      ++count;
    }
  }
  itemsRead_ += item - static_cast<size_t>(parent);
  const auto place = std::lower_bound(foundParents_.begin(), foundParents_.end(), parent,
                                      [](const Found& f, int p) { return f.parent < p; });
  lastFound_ = static_cast<size_t>(place - foundParents_.begin());
  foundParents_.insert(place, Found{parent, first, static_cast<int32_t>(count)});
  return {found_.data() + first, count};
}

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
  foundParents_ = {};  // the memory of the items read one by one goes back
  found_ = {};
}

}  // namespace qoxa::app
