#include "app/TreeOutline.h"

#include <algorithm>
#include <utility>

#include "app/TreeItems.h"

namespace qoxa::app {

// Items come in list order: a parent always stands before its children, so one pass backwards
// sums the sizes of the stretches below the items, and one pass forwards counts the items above.
TreeOutline::TreeOutline(const TreeItems& items) : items_(&items) {
  const size_t count = items.Size();
  ends_.assign(count, 1);  // first the size of each item's stretch, itself included
  for (size_t item = count; item-- > 1;) ends_[static_cast<size_t>(items.Parent(item))] += ends_[item];
  for (size_t item = 0; item < count; ++item) ends_[item] += static_cast<int32_t>(item);
  counts_.resize(count);
  for (size_t item = 1; item < count; ++item) counts_[item] = counts_[static_cast<size_t>(items.Parent(item))] + 1;
  open_.assign(count, 0);
  blocks_.resize((count + kBlockItems - 1) / kBlockItems);
  for (size_t block = 0; block < blocks_.size(); ++block) Summarize(block);
  SumRows();
}

int TreeOutline::Parent(int item) const { return Exists(item) ? items_->Parent(static_cast<size_t>(item)) : -1; }

int TreeOutline::Level(int item) const { return Exists(item) ? items_->Level(static_cast<size_t>(item)) : 0; }

int TreeOutline::ItemAt(int row) const {
  if (row < 0 || row >= rows_) return -1;
  for (size_t block = 0; block < blocks_.size(); ++block) {
    const int shown = blocks_[block].Shown();
    if (row >= shown) {
      row -= shown;
      continue;
    }
    const int first = static_cast<int>(block) * kBlockItems;
    const int end = std::min(first + kBlockItems, ItemCount());
    for (int item = first; item < end; ++item)
      if (Count(item) == 0 && row-- == 0) return item;
  }
  return -1;  // not reached: the blocks hold rows_ rows
}

int TreeOutline::RowOf(int item) const {
  if (!IsShown(item)) return -1;
  const size_t itemBlock = static_cast<size_t>(item / kBlockItems);
  int row = 0;
  for (size_t block = 0; block < itemBlock; ++block) row += blocks_[block].Shown();
  for (int before = static_cast<int>(itemBlock) * kBlockItems; before < item; ++before)
    if (Count(before) == 0) ++row;
  return row;
}

// After a shown item come its children when it is open, otherwise the item after its stretch,
// whose parent is the item's parent or one above it: open, since the item is shown.
int TreeOutline::NextShown(int item) const {
  if (!Exists(item)) return -1;
  const int next = IsOpen(item) ? item + 1 : ends_[static_cast<size_t>(item)];
  return next < ItemCount() ? next : -1;
}

bool TreeOutline::SetOpen(int item, bool open) {
  if (!HasChildren(item) || IsOpen(item) == open) return false;
  open_[static_cast<size_t>(item)] = open ? 1 : 0;
  AddToCounts(item + 1, ends_[static_cast<size_t>(item)], open ? -1 : 1);
  return true;
}

void TreeOutline::SetOpenBelow(int item, bool open) {
  if (!Exists(item)) return;
  const int end = ends_[static_cast<size_t>(item)];
  for (int below = item; below < end; ++below) open_[static_cast<size_t>(below)] = open && HasChildren(below) ? 1 : 0;
  Recount(item + 1, end);
}

// A few items are opened one by one; many (deep nesting) at once, by recounting the stretch below
// the highest, when that costs less than adding to the counts once for each.
bool TreeOutline::OpenAbove(int item) {
  std::vector<int> closed;
  for (int above = Parent(item); above >= 0; above = Parent(above))
    if (!IsOpen(above)) closed.push_back(above);
  if (closed.empty()) return false;
  const int highest = closed.back();
  const int stretch = ends_[static_cast<size_t>(highest)] - highest;
  const size_t costOfAdding = closed.size() * (blocks_.size() + 2 * kBlockItems);
  if (costOfAdding < static_cast<size_t>(stretch)) {
    for (int above : closed) SetOpen(above, true);
    return true;
  }
  for (int above : closed) open_[static_cast<size_t>(above)] = 1;
  Recount(highest + 1, ends_[static_cast<size_t>(highest)]);
  return true;
}

void TreeOutline::AddToCounts(int first, int end, int delta) {
  if (first >= end) return;
  const auto addToItems = [&](int from, int to) {
    const size_t block = static_cast<size_t>(from / kBlockItems);
    rows_ -= blocks_[block].Shown();
    for (int item = from; item < to; ++item) counts_[static_cast<size_t>(item)] += delta;
    Summarize(block);
    rows_ += blocks_[block].Shown();
  };
  const int firstBlock = first / kBlockItems;
  const int lastBlock = (end - 1) / kBlockItems;
  if (firstBlock == lastBlock) {
    addToItems(first, end);
    return;
  }
  addToItems(first, (firstBlock + 1) * kBlockItems);
  for (int block = firstBlock + 1; block < lastBlock; ++block) {
    Block& whole = blocks_[static_cast<size_t>(block)];
    rows_ -= whole.Shown();
    whole.added += delta;
    rows_ += whole.Shown();
  }
  addToItems(lastBlock * kBlockItems, end);
}

void TreeOutline::Recount(int first, int end) {
  if (first >= end) return;
  const size_t firstBlock = static_cast<size_t>(first / kBlockItems);
  const size_t lastBlock = static_cast<size_t>((end - 1) / kBlockItems);
  // The blocks' added amounts go into their items' counts, so every count there stands alone.
  for (size_t block = firstBlock; block <= lastBlock; ++block) {
    const int32_t added = std::exchange(blocks_[block].added, 0);
    if (added == 0) continue;
    const size_t blockEnd = std::min((block + 1) * kBlockItems, counts_.size());
    for (size_t item = block * kBlockItems; item < blockEnd; ++item) counts_[item] += added;
  }
  for (int item = first; item < end; ++item) {
    const int parent = items_->Parent(static_cast<size_t>(item));
    counts_[static_cast<size_t>(item)] = Count(parent) + (open_[static_cast<size_t>(parent)] != 0 ? 0 : 1);
  }
  for (size_t block = firstBlock; block <= lastBlock; ++block) Summarize(block);
  SumRows();
}

void TreeOutline::Summarize(size_t block) {
  const size_t first = block * kBlockItems;
  const size_t end = std::min(first + kBlockItems, counts_.size());
  Block& summary = blocks_[block];
  summary.lowest = counts_[first];
  summary.lowestItems = 0;
  for (size_t item = first; item < end; ++item) {
    if (counts_[item] < summary.lowest) {
      summary.lowest = counts_[item];
      summary.lowestItems = 0;
    }
    if (counts_[item] == summary.lowest) ++summary.lowestItems;
  }
}

void TreeOutline::SumRows() {
  rows_ = 0;
  for (const Block& block : blocks_) rows_ += block.Shown();
}

}  // namespace qoxa::app
