#pragma once
// Items readied for a tree view on any thread: the rows of the items' children and the outline of
// the rows shown, with some items already open. A view that lays out only what is visible still
// needs one pass over every item to know which rows exist (tens of milliseconds for millions of
// items, hundreds on a busy machine); made here, off the window's thread, handing the items to the
// view costs the window's thread nothing proportional to them.
#include <memory>
#include <vector>

#include "app/TreeItems.h"
#include "app/TreeOutline.h"
#include "app/TreeRows.h"

namespace qoxa::app {

// Which items are open in the outline made, and which the view will look up at once.
struct TreeOpening {
  bool everything = false;  // every item that has children (a filter's rows)
  // Otherwise the root and each of these with the items above it.
  std::vector<int> open;
  // Items whose rows the view will ask for (the current item): the children of the items above
  // them are found now rather than on the window's thread.
  std::vector<int> lookedUp;
};

struct PreparedTree {
  // `someItems`: the items are some of a document's (a filter's), as TreeRows takes them.
  PreparedTree(std::shared_ptr<const TreeItems> shared, bool someItems, const TreeOpening& opening);
  PreparedTree(const PreparedTree&) = delete;
  PreparedTree& operator=(const PreparedTree&) = delete;

  // The rows and the outline read these items, which stay where they are while this holds them.
  std::shared_ptr<const TreeItems> items;
  TreeRows rows;
  TreeOutline outline;
};

}  // namespace qoxa::app
