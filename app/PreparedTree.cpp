#include "app/PreparedTree.h"

#include <utility>

namespace qoxa::app {

PreparedTree::PreparedTree(std::shared_ptr<const TreeItems> shared, bool someItems, const TreeOpening& opening)
    : items(std::move(shared)) {
  if (!items || items->Size() == 0) return;
  rows = TreeRows(items.get(), someItems);
  outline = TreeOutline(*items);
  if (opening.everything) {
    outline.SetOpenBelow(0, true);
  } else {
    outline.SetOpen(0, true);
    for (const int item : opening.open) {
      outline.OpenAbove(item);
      outline.SetOpen(item, true);
    }
  }
  // The view asks at once for the children of each item shown open: those of an item whose
  // stretch is most of the document (the root) are millions of items read.
  const auto lookUpChildren = [&](int item) {
    if (outline.IsOpen(item)) rows.ChildAt(item, 0);
  };
  if (!opening.everything) {
    lookUpChildren(0);
    for (const int item : opening.open) lookUpChildren(item);
  }
  for (const int item : opening.lookedUp) {
    for (int above = item; above >= 0 && static_cast<size_t>(above) < items->Size(); above = items->Parent(static_cast<size_t>(above)))
      rows.RowOf(above);
  }
}

}  // namespace qoxa::app
