// The tree's member order: the tree document's own (the default) or that of the source text.
#include <memory>
#include <utility>

#include "app/MainCommands.h"
#include "app/TreeImport.h"

namespace qoxa::app {

void MainCommands::OnMemberOrderChosen(MemberOrder order) {
  memberOrder_ = order;
  std::shared_ptr<const TreeItems> shown = window_.ShownItems();
  if (!shown || shown->Order() == order) return;
  window_.FinishShowingPieces();
  // The walk reads only the document the shown items hold, which it shares: a cancelled walk is
  // not waited for.
  auto items = std::make_shared<std::shared_ptr<const TreeItems>>();
  const bool finished = window_.RunWork([shown, order, items](LongWork& work) {
    work.Detach();
    *items = ReorderTreeItems(*shown, order, work.Step());
  });
  if (!finished || !*items) {
    window_.DisposeLater(std::move(items));
    return;
  }
  std::shared_ptr<const TreeItems> reordered = std::move(*items);

  // The same items stay current and shown: node selection need not run again, since their paths
  // and values are those of the items they were.
  const int current = reordered->SameItemAs(*shown, window_.CurrentItem());
  const bool currentOpen = window_.CurrentItem() >= 0 && window_.IsExpanded(window_.CurrentItem());
  const int shownItem = reordered->SameItemAs(*shown, shown_.item);
  const int before = reordered->SameItemAs(*shown, itemBeforeSelection_);
  if (importedItems_ == shown) {
    importedItems_ = reordered;
    pathTable_ = ItemPaths(reordered);
  }
  window_.LoadTree(reordered);
  if (window_.TreeItemCount() > 0) window_.Expand(0);
  restoringItem_ = true;
  window_.SetCurrentItem(current);
  if (currentOpen) window_.Expand(current);
  restoringItem_ = false;
  shown_.item = shownItem;
  itemBeforeSelection_ = before;
  window_.DisposeLater(std::move(shown));
}

}  // namespace qoxa::app
