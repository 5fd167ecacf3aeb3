#pragma once
// Which items of an imported tree a tree view shows as rows, given which items are open: an item
// is shown when every item above it is open. The rows are the shown items in list order (which is
// depth first, so an item's descendants follow it as one stretch of positions).
//
// Each item counts the closed items above it; an item is shown when its count is zero. The counts
// are kept in blocks of items, each with an amount added to the whole block and the number of
// its items counting zero, so opening or closing an item (adding to the stretch below it),
// finding the item of a row and the row of an item cost about the square root of the item
// count: a few microseconds for millions of items. Opening everything below an item recounts
// that stretch once (tens of milliseconds for millions of items: a window does it on a copy, off
// its thread). Nothing recurses; memory is nine bytes an item.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qoxa::app {

class TreeItems;

class TreeOutline {
 public:
  TreeOutline() = default;
  // Every item closed: the root's row alone. `items` must outlive the outline.
  explicit TreeOutline(const TreeItems& items);

  int ItemCount() const { return static_cast<int>(ends_.size()); }
  int RowCount() const { return rows_; }
  // The item shown at `row`; -1 when there is no such row.
  int ItemAt(int row) const;
  // The row of a shown item; -1 for a hidden item or one that does not exist.
  int RowOf(int item) const;
  bool IsShown(int item) const { return Exists(item) && Count(item) == 0; }
  bool IsOpen(int item) const { return Exists(item) && open_[static_cast<size_t>(item)] != 0; }
  bool HasChildren(int item) const { return Exists(item) && ends_[static_cast<size_t>(item)] > item + 1; }
  // How many items the item's stretch holds (itself and every item below it); 0 for none.
  int StretchSize(int item) const { return Exists(item) ? ends_[static_cast<size_t>(item)] - item : 0; }
  int Parent(int item) const;
  // How many items are above it: 0 for the root.
  int Level(int item) const;
  // The item of the row after a shown item's row; -1 after the last row.
  int NextShown(int item) const;

  // Items without children stay closed. Answers whether anything changed.
  bool SetOpen(int item, bool open);
  // The item and every item below it that has children.
  void SetOpenBelow(int item, bool open);
  // Opens every item above `item`, so that it is shown. Answers whether anything changed.
  bool OpenAbove(int item);

 private:
  struct Block {
    int32_t added = 0;   // added to the count of each of its items
    int32_t lowest = 0;  // the lowest count of its items, without `added`
    int32_t lowestItems = 0;
    int Shown() const { return lowest + added == 0 ? lowestItems : 0; }
  };
  static constexpr int kBlockItems = 1024;

  bool Exists(int item) const { return item >= 0 && item < ItemCount(); }
  int Count(int item) const {
    return counts_[static_cast<size_t>(item)] + blocks_[static_cast<size_t>(item / kBlockItems)].added;
  }
  // Adds `delta` to the counts of the items from `first` up to (not including) `end`.
  void AddToCounts(int first, int end, int delta);
  // Recounts the items from `first` up to `end` from their parents' counts and open states.
  void Recount(int first, int end);
  void Summarize(size_t block);
  void SumRows();

  const TreeItems* items_ = nullptr;  // outlives the outline
  std::vector<int32_t> ends_;         // one past the last item below each item
  std::vector<int32_t> counts_;       // the closed items above each item, less its block's `added`
  std::vector<uint8_t> open_;
  std::vector<Block> blocks_;
  int rows_ = 0;
};

}  // namespace qoxa::app
