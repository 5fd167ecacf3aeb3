#pragma once
// The tree view of the window: a QTreeView that makes an item current only when the user or the
// program picks one, and expands or collapses a whole subtree with one layout.
#include <QTreeView>

namespace qoxa::qt {

// No Q_OBJECT: to the meta-object system it stays the QTreeView it extends.
class ItemTreeView : public QTreeView {
 public:
  // While `quiet` is set the window takes current-item changes as its own, not as events.
  ItemTreeView(QWidget* parent, bool& quiet) : QTreeView(parent), quiet_(quiet) {}

  // The item and every item below it that has children, opened (or closed). Expanding item by
  // item lays the rows out anew each time, which costs the square of a big subtree; here the
  // items are only marked and the rows laid out once, when the window next draws.
  void SetExpandedBelow(const QModelIndex& index, bool expanded);

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  bool& quiet_;
};

}  // namespace qoxa::qt
