#include "app/TreeRows.h"

#include <algorithm>

namespace qoxa::app {

int TreeRows::ChildCount(int parent) const {
  if (items_ == nullptr || items_->Size() == 0) return 0;
  if (parent < 0) return 1;
  if (static_cast<size_t>(parent) >= items_->Size()) return 0;
  return items_->ChildCount(static_cast<size_t>(parent));
}

// The items after `parent` up to the end of its subtree have parents from `parent` on (the list
// is depth first); its children are those whose parent it is. The scan stops at the last child.
const std::vector<int32_t>& TreeRows::ChildrenOf(int parent) const {
  auto [found, added] = children_.try_emplace(parent);
  std::vector<int32_t>& children = found->second;
  if (!added) return children;
  const auto wanted = static_cast<size_t>(ChildCount(parent));
  children.reserve(wanted);
  const size_t size = items_->Size();
  for (size_t item = static_cast<size_t>(parent) + 1; item < size && children.size() < wanted; ++item) {
    const int32_t itemParent = items_->Parent(item);
    if (itemParent < parent) break;
    if (itemParent == parent) children.push_back(static_cast<int32_t>(item));
  }
  return children;
}

int TreeRows::ChildAt(int parent, int row) const {
  if (row < 0 || row >= ChildCount(parent)) return -1;
  if (parent < 0) return 0;
  const std::vector<int32_t>& children = ChildrenOf(parent);
  return static_cast<size_t>(row) < children.size() ? children[static_cast<size_t>(row)] : -1;
}

int TreeRows::RowOf(int item) const {
  if (items_ == nullptr || item < 0 || static_cast<size_t>(item) >= items_->Size()) return -1;
  const int32_t parent = items_->Parent(static_cast<size_t>(item));
  if (parent < 0) return 0;
  const std::vector<int32_t>& children = ChildrenOf(parent);
  return static_cast<int>(std::lower_bound(children.begin(), children.end(), item) - children.begin());
}

}  // namespace qoxa::app
