#pragma once
// The rows of a tree model over TreeItems: which item is row r under an item, and which row an
// item is. The items are depth first, so an item's children are found by reading the parents of
// the items after it up to its last child; the children of the first items asked about are found
// that way and kept in one shared list. Once 4096 items were asked about, or the reading adds up
// to four times the number of items (deep nesting opened level by level would otherwise read the
// square of its depth), an index of every item's children is built instead: a counting sort over
// the parents, eight bytes an item, about 25 ms for five million items (150 ms for 31 million).
// It is built a piece at a time while the children are still read one parent at a time: each
// lookup that reads children builds as many steps as it read, and a slice of a million steps
// more at most every 20 ms (a screenful of rows asks for many parents at once), so no lookup on
// the window's thread waits for the whole index and deep nesting still gets it soon. So showing
// and browsing a big document costs little more than the items shown, and a fully opened one a
// lookup a row.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/TreeItems.h"

namespace qoxa::app {

class TreeRows {
 public:
  explicit TreeRows(const TreeItems* items = nullptr) : items_(items) {}
  // With `someItems`, the items are some of a document's (a filter's): the document's counts of
  // children do not hold for them, and the index is built at once.
  TreeRows(const TreeItems* items, bool someItems) : items_(items) {
    if (someItems && items_ != nullptr) BuildIndex(SIZE_MAX);
  }

  // The steps of the index's timed slices (tests make them small).
  void SetIndexSlice(size_t items) { indexSlice_ = items > 0 ? items : 1; }

  // Parent -1 is the top level, which holds the root alone.
  int ChildCount(int parent) const {
    if (parent < 0) return ItemCount() > 0 ? 1 : 0;
    if (parent >= ItemCount()) return 0;
    if (starts_.empty()) return items_->ChildCount(static_cast<size_t>(parent));  // the document knows
    return starts_[static_cast<size_t>(parent) + 1] - starts_[static_cast<size_t>(parent)];
  }
  // The item at `row` under `parent`; -1 when there is none.
  int ChildAt(int parent, int row) const;
  // The row of an item under its parent; -1 for an item that does not exist.
  int RowOf(int item) const;

 private:
  // The children of `parent` (0 <= parent < ItemCount()) in list order.
  std::span<const int32_t> ChildrenOf(int parent) const;
  // Reads the children of `parent` into the shared list.
  std::span<const int32_t> ScanChildren(int parent) const;
  // Builds `budget` steps more of the index; true once it is in place.
  bool BuildIndex(size_t budget) const;
  int ItemCount() const { return items_ == nullptr ? 0 : static_cast<int>(items_->Size()); }

  const TreeItems* items_;

  // Before the index: the children of the items read so far, by parent.
  struct Found {
    int32_t parent;
    int32_t first;  // in found_
    int32_t count;
  };
  mutable std::vector<Found> foundParents_;  // sorted by parent
  mutable std::vector<int32_t> found_;
  mutable size_t lastFound_ = 0;  // the view asks for one parent's rows one after another
  mutable size_t itemsRead_ = 0;

  // The index while it is built: which pass, how far, and its two lists so far.
  enum class IndexPass : uint8_t { Size, Count, Sum, Fill, Shift };
  struct IndexBuild {
    // Declared so that the optional below can make one: clang does not yet see the member
    // initializers as usable while this class is being defined.
    IndexBuild() {}
    IndexPass pass = IndexPass::Size;
    size_t done = 0;  // steps of the pass made
    std::vector<int32_t> starts;
    std::vector<int32_t> children;
  };
  mutable std::optional<IndexBuild> building_;
  mutable size_t lastRead_ = 0;  // the items the last reading of children read
  mutable std::chrono::steady_clock::time_point lastSlice_{};
  size_t indexSlice_ = size_t{1} << 20;

  // The index: the children of item i are children_[starts_[i]] up to children_[starts_[i + 1]].
  mutable std::vector<int32_t> starts_;    // per item, and one past the last
  mutable std::vector<int32_t> children_;  // every item but the root, grouped by parent, in list order
};

}  // namespace qoxa::app
