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
  // The same items stay current and shown: node selection need not run again, since their paths
  // and values are those of the items they were. The user's input waits while the work runs, so
  // the items to find again are known before it, and the work finds them too.
  const int oldCurrent = window_.CurrentItem();
  const bool currentOpen = oldCurrent >= 0 && window_.IsExpanded(oldCurrent);
  struct Reordered {
    std::shared_ptr<const TreeItems> items;
    int current = -1, shownItem = -1, before = -1;
    std::unique_ptr<PreparedTree> prepared;
  };
  auto result = std::make_shared<Reordered>();
  // The walk reads only the document the shown items hold, which it shares: a cancelled walk is
  // not waited for. The view's rows are readied there too, opened as they will be shown: the
  // root, and the current item with the items above it.
  const bool finished = window_.RunWork([shown, order, result, oldCurrent, currentOpen,
                                         prepare = window_.WantsPreparedTree(), oldShown = shown_.item,
                                         oldBefore = itemBeforeSelection_](LongWork& work) {
    work.Detach();
    result->items = ReorderTreeItems(*shown, order, work.Step());
    if (!result->items) return;
    result->current = result->items->SameItemAs(*shown, oldCurrent);
    result->shownItem = result->items->SameItemAs(*shown, oldShown);
    result->before = result->items->SameItemAs(*shown, oldBefore);
    if (!prepare || work.Cancelled()) return;
    TreeOpening opening;
    if (result->current > 0) {
      opening.open.push_back(currentOpen ? result->current
                                         : result->items->Parent(static_cast<size_t>(result->current)));
      opening.lookedUp.push_back(result->current);
    }
    result->prepared = std::make_unique<PreparedTree>(result->items, false, opening);
  });
  if (!finished || !result->items) {
    memberOrder_ = shown->Order();  // cancelled: the order stays the one shown
    window_.DisposeLater(std::move(result));
    return;
  }
  std::shared_ptr<const TreeItems> reordered = result->items;
  const int current = result->current;
  if (importedItems_ == shown) {
    importedItems_ = reordered;
    pathTable_ = ItemPaths(reordered);
  }
  if (result->prepared) {
    window_.LoadPreparedTree(std::move(result->prepared));
  } else {
    window_.LoadTree(reordered);
  }
  if (window_.TreeItemCount() > 0) window_.Expand(0);
  restoringItem_ = true;
  window_.SetCurrentItem(current);
  if (currentOpen) window_.Expand(current);
  restoringItem_ = false;
  shown_.item = result->shownItem;
  itemBeforeSelection_ = result->before;
  window_.DisposeLater(std::move(shown));
}

}  // namespace qoxa::app
