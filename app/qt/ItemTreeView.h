#pragma once
// The tree view of the window, over the tree model's items. It lays out only the rows on the
// screen: which items are open is kept in an outline of the items (app/TreeOutline.h), which
// finds the item of a row and the row of an item in microseconds, so opening or closing any
// subtree, even everything below the root of millions of items, costs milliseconds and no
// memory per row. Rows are drawn by the item delegate with the style's branch arrows, as a tree
// view draws them; keys, mouse, tooltips and selection are the item view's own.
//
// An item becomes current only when the user or the program picks one.
#include <QAbstractItemView>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/TreeOutline.h"

namespace qoxa::app {
class LongWork;
class TreeItems;
}

namespace qoxa::qt {

class TreeModel;

class ItemTreeView : public QAbstractItemView {
  Q_OBJECT

 public:
  // While `quiet` is set the window takes current-item changes as its own, not as events.
  ItemTreeView(QWidget* parent, bool& quiet);
  ~ItemTreeView() override;

  // The model must be a TreeModel.
  void setModel(QAbstractItemModel* model) override;

  bool isExpanded(const QModelIndex& index) const;
  void expand(const QModelIndex& index);
  void collapse(const QModelIndex& index);
  // The item and every item below it that has children, opened (or closed). Below many items the
  // outline is made anew on a copy as long work (when the view has a runner), and swapped in.
  void SetExpandedBelow(const QModelIndex& index, bool expanded);
  // Runs long work as the window does (WindowServices::RunWork): answers whether it ran to its
  // end; its exceptions are the runner's to handle.
  using WorkRunnerFunction = std::function<bool(std::function<void(app::LongWork&)>)>;
  void SetWorkRunner(WorkRunnerFunction runner) { runWork_ = std::move(runner); }
  // Below this many items an item is opened or closed below on the window's thread at once.
  static constexpr int kItemsOpenedHere = 1 << 18;

  QRect visualRect(const QModelIndex& index) const override;
  // Also opens the items above the item.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  void keyboardSearch(const QString& search) override;
  void reset() override;

 protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int ItemOf(const QModelIndex& index) const;
  QModelIndex IndexOf(int item) const;
  int FirstRow() const;
  int RowsPerPage() const;  // whole rows in the viewport, at least one
  // The x where an item's label starts at `level`, in the viewport; its branch arrow is just left.
  int LabelLeft(int level) const;
  int LabelWidth(const QModelIndex& index) const;
  int PaintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index, QPoint labelTopLeft,
               bool current);
  // The item whose branch arrow is at `point`; -1 when there is none there.
  int ArrowItemAt(const QPoint& point) const;
  void SetOpen(int item, bool open);
  // Held while the outline changes on the window's thread, and by long work while it copies the
  // outline (which painting, only reading it, never waits for).
  std::unique_lock<std::mutex> ChangingOutline() { return std::unique_lock<std::mutex>(outlineCopied_); }
  void OutlineChanged();
  void MeasureRows();

  bool& quiet_;
  TreeModel* treeModel_ = nullptr;
  std::shared_ptr<const app::TreeItems> items_;  // what the outline reads
  app::TreeOutline outline_;
  std::mutex outlineCopied_;
  int resets_ = 0;  // how many times the view was reset: an outline made before is not for it
  WorkRunnerFunction runWork_;
  // The whole tree's outline while some of its items are shown (see reset).
  std::optional<app::TreeOutline> wholeOutline_;
  std::shared_ptr<const app::TreeItems> wholeItems_;
  int rowHeight_ = 1;
  int indentation_ = 20;
  int contentWidth_ = 0;  // of the widest row on the screen, for sideways scrolling
  QString typed_;         // keyboard search: what was typed in quick succession
  QElapsedTimer typedAt_;
};

}  // namespace qoxa::qt
