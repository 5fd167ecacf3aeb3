#include "app/TreeRows.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace qoxa::app {
namespace {

// The index is built once the items read one by one add up to this many times the item count
// (reading the children of the first items opened, even of a whole 1 GB document's root and one
// of its parts, stays below it), or once this many items had their children read: that bounds
// the sorted list of them searched and inserted into (an expand-all gets there in a moment).
constexpr size_t kReadsPerItem = 4;
constexpr size_t kMostParentsRead = 4096;
// While the index is built, a slice of it at most this often besides the steps each reading pays.
constexpr std::chrono::milliseconds kSliceEvery{20};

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
  const bool due = building_.has_value() || itemsRead_ >= kReadsPerItem * static_cast<size_t>(ItemCount()) ||
                   foundParents_.size() >= kMostParentsRead;
  if (due) {
    size_t budget = lastRead_;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastSlice_ >= kSliceEvery) {
      budget = indexSlice_ > SIZE_MAX - budget ? SIZE_MAX : budget + indexSlice_;
      lastSlice_ = now;
    }
    if (BuildIndex(budget)) return ChildrenOf(parent);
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
  lastRead_ = item - static_cast<size_t>(parent);
  itemsRead_ += lastRead_;
  const auto place = std::lower_bound(foundParents_.begin(), foundParents_.end(), parent,
                                      [](const Found& f, int p) { return f.parent < p; });
  lastFound_ = static_cast<size_t>(place - foundParents_.begin());
  foundParents_.insert(place, Found{parent, first, static_cast<int32_t>(count)});
  return {found_.data() + first, count};
}

// A counting sort of the items by parent, in passes that stop after `budget` steps and go on at
// the next call. The lists are reserved first and grown a piece at a time (their pages are
// touched as they grow). Each count goes one place to the right of its parent, so that the
// running sum leaves each parent's start in the parent's own place; filling moves every start to
// its end, which is the next parent's start, and one shift to the right restores them. The items
// are visited in list order, so each item's children come out in list order too.
bool TreeRows::BuildIndex(size_t budget) const {
  const auto size = static_cast<size_t>(ItemCount());
  const size_t childCount = size > 0 ? size - 1 : 0;
  if (!building_) {
    building_.emplace();
    building_->starts.reserve(size + 1);
    building_->children.reserve(childCount);
  }
  IndexBuild& build = *building_;
  std::vector<int32_t>& starts = build.starts;
  std::vector<int32_t>& children = build.children;
  const auto parentOf = [&](size_t item) { return static_cast<size_t>(items_->Parent(item)); };
  for (;;) {
    const size_t total = build.pass == IndexPass::Size    ? size + 1
                         : build.pass == IndexPass::Count ? childCount
                         : build.pass == IndexPass::Sum   ? size
                         : build.pass == IndexPass::Fill  ? childCount
                                                          : size;
    const size_t from = build.done;
    const size_t to = from + std::min(budget, total - from);
    switch (build.pass) {
      case IndexPass::Size:
        starts.resize(to, 0);
        children.resize(std::min(to, childCount), 0);
        break;
      case IndexPass::Count:
        for (size_t item = from + 1; item <= to; ++item) ++starts[parentOf(item) + 1];
        break;
      case IndexPass::Sum:
        for (size_t parent = from + 1; parent <= to; ++parent) starts[parent] += starts[parent - 1];
        break;
      case IndexPass::Fill:
        for (size_t item = from + 1; item <= to; ++item)
          children[static_cast<size_t>(starts[parentOf(item)]++)] = static_cast<int32_t>(item);
        break;
      case IndexPass::Shift:
        for (size_t step = from; step < to; ++step) starts[size - step] = starts[size - step - 1];
        break;
    }
    budget -= to - from;
    build.done = to;
    if (to < total) return false;
    build.done = 0;
    if (build.pass == IndexPass::Shift) break;
    build.pass = static_cast<IndexPass>(static_cast<uint8_t>(build.pass) + 1);
  }
  starts[0] = 0;
  starts_ = std::move(starts);
  children_ = std::move(children);
  building_.reset();
  foundParents_ = {};  // the memory of the items read one by one goes back
  found_ = {};
  return true;
}

}  // namespace qoxa::app
