#include "app/qt/ItemTreeView.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QScopeGuard>
#include <vector>

namespace qoxa::qt {

void ItemTreeView::SetExpandedBelow(const QModelIndex& index, bool expanded) {
  if (!index.isValid() || model() == nullptr) return;
  // Millions of rows take the view seconds to lay out: the pointer says the window is busy.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  QAbstractItemModel* items = model();
  if (expanded && !index.parent().isValid() && items->rowCount() == 1) {
    expandAll();  // the one top-level item: everything, laid out at once
    return;
  }
  // The layout waits: expand and collapse then only mark the items.
  scheduleDelayedItemsLayout();
  std::vector<QModelIndex> pending{index};
  while (!pending.empty()) {
    const QModelIndex parent = pending.back();
    pending.pop_back();
    const int rows = items->rowCount(parent);
    if (rows == 0) continue;
    setExpanded(parent, expanded);
    for (int row = 0; row < rows; ++row) {
      const QModelIndex child = items->index(row, 0, parent);
      if (!(items->flags(child) & Qt::ItemNeverHasChildren)) pending.push_back(child);
    }
  }
  executeDelayedItemsLayout();  // now, while the pointer shows the window busy
}

// Qt makes the first item current when a view without a current item gets the focus. Here an
// item becomes current only when the user or the program picks one, so node selection never
// runs for an item nobody chose; the view's own current-item change is made quietly and undone.
void ItemTreeView::focusInEvent(QFocusEvent* event) {
  if (currentIndex().isValid()) {
    QTreeView::focusInEvent(event);
    return;
  }
  quiet_ = true;
  QTreeView::focusInEvent(event);
  selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  quiet_ = false;
}

}  // namespace qoxa::qt
