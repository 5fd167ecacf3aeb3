#include "app/qt/ItemTreeView.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "app/TreeItems.h"
#include "app/WindowServices.h"
#include "app/qt/FreeLater.h"
#include "app/qt/TreeModel.h"
#include "app/qt/TreeRowDelegate.h"

namespace qoxa::qt {

namespace {
// Typing searches the labels of this many rows after the current one at most, so a key never
// waits for millions of labels to be made.
constexpr int kSearchedRows = 100000;

// The height of `rows` rows in pixels. A hundred million rows are more pixels than an int holds:
// far rows are placed at a far distance that still leaves room for their height.
int Pixels(int rows, int rowHeight) {
  constexpr int64_t kFar = std::numeric_limits<int>::max() / 2;
  return static_cast<int>(std::clamp(static_cast<int64_t>(rows) * rowHeight, -kFar, kFar));
}
}  // namespace

ItemTreeView::ItemTreeView(QWidget* parent, bool& quiet) : QAbstractItemView(parent), quiet_(quiet) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setItemDelegate(new TreeRowDelegate(this));
  MeasureRows();
}

ItemTreeView::~ItemTreeView() = default;

void ItemTreeView::setModel(QAbstractItemModel* model) {
  treeModel_ = qobject_cast<TreeModel*>(model);
  QAbstractItemView::setModel(model);
  reset();
}

void ItemTreeView::reset() {
  QAbstractItemView::reset();
  auto changing = ChangingOutline();
  ++resets_;
  std::shared_ptr<const app::TreeItems> items = treeModel_ != nullptr ? treeModel_->RowItems() : nullptr;
  const std::shared_ptr<const app::TreeItems> whole = treeModel_ != nullptr ? treeModel_->Items() : nullptr;
  // Some items of the whole tree come to be shown (a filter): its outline is kept for when the
  // whole tree is shown again, with the items that were open.
  if (items_ && items_ == whole && items != whole) {
    wholeOutline_ = std::move(outline_);
    wholeItems_ = items_;
  } else {
    const auto count = static_cast<size_t>(outline_.ItemCount());
    FreeLater(std::exchange(outline_, app::TreeOutline()), count);
    if (wholeItems_ != whole) {
      const auto wholeCount = static_cast<size_t>(wholeOutline_ ? wholeOutline_->ItemCount() : 0);
      FreeLater(std::exchange(wholeOutline_, std::nullopt), wholeCount);
      wholeItems_.reset();
    }
  }
  std::optional<app::TreeOutline> prepared = treeModel_ != nullptr ? treeModel_->TakeOutline() : std::nullopt;
  if (prepared && items && prepared->ItemCount() == static_cast<int>(items->Size())) {
    outline_ = std::move(*prepared);  // readied off the window's thread, with its items open
  } else if (items && items == wholeItems_ && wholeOutline_) {
    outline_ = std::move(*wholeOutline_);
    wholeOutline_.reset();
    wholeItems_.reset();
  } else {
    outline_ = items ? app::TreeOutline(*items) : app::TreeOutline();
  }
  items_ = std::move(items);  // the items the outline read before stay until it no longer reads them
  changing.unlock();
  contentWidth_ = 0;
  MeasureRows();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  OutlineChanged();
}

int ItemTreeView::ItemOf(const QModelIndex& index) const {
  return treeModel_ != nullptr ? treeModel_->RowItemOf(index) : -1;
}

QModelIndex ItemTreeView::IndexOf(int item) const {
  return treeModel_ != nullptr ? treeModel_->IndexOfRowItem(item) : QModelIndex();
}

bool ItemTreeView::isExpanded(const QModelIndex& index) const { return outline_.IsOpen(ItemOf(index)); }

void ItemTreeView::expand(const QModelIndex& index) { SetOpen(ItemOf(index), true); }

void ItemTreeView::collapse(const QModelIndex& index) { SetOpen(ItemOf(index), false); }

void ItemTreeView::SetOpen(int item, bool open) {
  auto changing = ChangingOutline();
  if (!outline_.SetOpen(item, open)) return;
  changing.unlock();
  OutlineChanged();
}

// The work copies the outline while the window's input waits (only painting and a filter's swap,
// which waits for the copy, go on), then detaches and recounts its copy: a cancelled work is not
// waited for. The items stay held while it reads them.
void ItemTreeView::SetExpandedBelow(const QModelIndex& index, bool expanded) {
  const int item = ItemOf(index);
  if (item < 0) return;
  if (!runWork_ || outline_.StretchSize(item) < kItemsOpenedHere) {
    auto changing = ChangingOutline();
    outline_.SetOpenBelow(item, expanded);
    changing.unlock();
    OutlineChanged();
    return;
  }
  struct Opened {
    std::optional<app::TreeOutline> outline;
  };
  auto opened = std::make_shared<Opened>();
  const int resets = resets_;
  const bool finished =
      runWork_([this, items = items_, opened, item, expanded](app::LongWork& work) {
        std::optional<app::TreeOutline> outline;
        {
          const auto copying = ChangingOutline();
          outline.emplace(outline_);
        }
        work.Detach();
        if (!work.Step().Report(1, 3)) return;
        outline->SetOpenBelow(item, expanded);
        opened->outline = std::move(outline);  // read `items`, held till here
      });
  if (!finished || !opened->outline || resets != resets_) return;
  const auto count = static_cast<size_t>(outline_.ItemCount());
  {
    const auto changing = ChangingOutline();
    FreeLater(std::exchange(outline_, std::move(*opened->outline)), count);
  }
  OutlineChanged();
}

void ItemTreeView::OutlineChanged() {
  updateGeometries();
  viewport()->update();
}

// Every row is as high as the first: labels are single lines in one font.
void ItemTreeView::MeasureRows() {
  indentation_ = style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QModelIndex first = IndexOf(0);
  rowHeight_ =
      std::max(1, first.isValid() && itemDelegate() != nullptr ? itemDelegate()->sizeHint(option, first).height()
                                                               : option.fontMetrics.height() + 2);
}

void ItemTreeView::changeEvent(QEvent* event) {
  QAbstractItemView::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    MeasureRows();
    OutlineChanged();
  }
}

int ItemTreeView::FirstRow() const { return verticalScrollBar()->value(); }

int ItemTreeView::RowsPerPage() const { return std::max(1, viewport()->height() / rowHeight_); }

// The root's arrow stands at the left edge, each level one indentation further in.
int ItemTreeView::LabelLeft(int level) const { return (level + 1) * indentation_ - horizontalScrollBar()->value(); }

int ItemTreeView::LabelWidth(const QModelIndex& index) const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  return itemDelegate()->sizeHint(option, index).width();
}

void ItemTreeView::updateGeometries() {
  const int page = RowsPerPage();
  // A view showing the last row keeps showing it when it gets lower (a sideways scroll bar came).
  const bool keepEnd =
      page < verticalScrollBar()->pageStep() && FirstRow() > 0 && FirstRow() == verticalScrollBar()->maximum();
  verticalScrollBar()->setRange(0, std::max(0, outline_.RowCount() - page));
  verticalScrollBar()->setPageStep(page);
  if (keepEnd) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  verticalScrollBar()->setSingleStep(1);
  const int width = viewport()->width();
  horizontalScrollBar()->setRange(0, std::max(0, contentWidth_ - width));
  horizontalScrollBar()->setPageStep(width);
  horizontalScrollBar()->setSingleStep(indentation_);
  QAbstractItemView::updateGeometries();
}

void ItemTreeView::scrollContentsBy(int, int) { viewport()->update(); }

int ItemTreeView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int ItemTreeView::verticalOffset() const { return Pixels(FirstRow(), rowHeight_); }

bool ItemTreeView::isIndexHidden(const QModelIndex&) const { return false; }

QModelIndex ItemTreeView::indexAt(const QPoint& point) const {
  if (point.y() < 0 || rowHeight_ <= 0) return {};
  return IndexOf(outline_.ItemAt(FirstRow() + point.y() / rowHeight_));
}

QRect ItemTreeView::visualRect(const QModelIndex& index) const {
  const int item = ItemOf(index);
  const int row = outline_.RowOf(item);
  if (row < 0) return {};
  return {LabelLeft(outline_.Level(item)), Pixels(row - FirstRow(), rowHeight_), LabelWidth(index), rowHeight_};
}

void ItemTreeView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  const int item = ItemOf(index);
  if (item < 0) return;
  auto changing = ChangingOutline();
  const bool opened = outline_.OpenAbove(item);
  changing.unlock();
  if (opened) OutlineChanged();
  const int row = outline_.RowOf(item);
  const int page = RowsPerPage();
  int first = FirstRow();
  switch (hint) {
    case PositionAtTop: first = row; break;
    case PositionAtBottom: first = row - page + 1; break;
    case PositionAtCenter: first = row - page / 2; break;
    case EnsureVisible:
      if (row < first) {
        first = row;
      } else if (row >= first + page) {
        first = row - page + 1;
      }
      break;
  }
  verticalScrollBar()->setValue(first);
  // Sideways, the start of the label comes into view.
  const int labelStart = LabelLeft(outline_.Level(item)) + horizontalScrollBar()->value();
  const int offset = horizontalScrollBar()->value();
  if (labelStart < offset || labelStart >= offset + viewport()->width()) {
    contentWidth_ = std::max(contentWidth_, labelStart + LabelWidth(index));
    updateGeometries();
    horizontalScrollBar()->setValue(labelStart - indentation_);
  }
}

// The view selects single items: the item under the rectangle's end, where the mouse is.
void ItemTreeView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  const QModelIndex index = indexAt(rect.normalized().bottomRight());
  if (!index.isValid()) return;
  selectionModel()->select(QItemSelection(index, index), command);
}

QRegion ItemTreeView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  for (const QModelIndex& index : selection.indexes()) region += visualRect(index);
  return region;
}

QModelIndex ItemTreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
  if (outline_.RowCount() == 0) return {};
  int item = ItemOf(currentIndex());
  while (item >= 0 && !outline_.IsShown(item)) item = outline_.Parent(item);  // under a closed item: from there
  if (item < 0) return IndexOf(outline_.ItemAt(FirstRow()));
  int row = outline_.RowOf(item);
  switch (cursorAction) {
    case MoveUp:
    case MovePrevious: --row; break;
    case MoveDown:
    case MoveNext: ++row; break;
    case MovePageUp: row -= RowsPerPage(); break;
    case MovePageDown: row += RowsPerPage(); break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = outline_.RowCount() - 1; break;
    case MoveLeft:  // closes an open item, or goes to its parent
      if (outline_.IsOpen(item)) {
        SetOpen(item, false);
        return IndexOf(item);
      }
      return IndexOf(outline_.Parent(item) >= 0 ? outline_.Parent(item) : item);
    case MoveRight:  // opens a closed item, or goes to its first child
      if (outline_.HasChildren(item) && !outline_.IsOpen(item)) {
        SetOpen(item, true);
        return IndexOf(item);
      }
      return IndexOf(outline_.HasChildren(item) ? item + 1 : item);
  }
  return IndexOf(outline_.ItemAt(std::clamp(row, 0, outline_.RowCount() - 1)));
}

// The branch arrow of an item with children, then the label; answers the label's width.
int ItemTreeView::PaintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                           QPoint labelTopLeft, bool current) {
  const int item = ItemOf(index);
  if (outline_.HasChildren(item)) {
    QStyleOption branch;
    branch.initFrom(this);
    branch.rect = QRect(labelTopLeft.x() - indentation_, labelTopLeft.y(), indentation_, rowHeight_);
    branch.state = QStyle::State_Item | QStyle::State_Children;
    if (outline_.IsOpen(item)) branch.state |= QStyle::State_Open;
    if (isEnabled()) branch.state |= QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, &painter, this);
  }
  QStyleOptionViewItem cell = option;
  const int width = itemDelegate()->sizeHint(cell, index).width();
  cell.rect = QRect(labelTopLeft, QSize(width, rowHeight_));
  if (selectionModel()->isSelected(index)) cell.state |= QStyle::State_Selected;
  if (current && hasFocus()) cell.state |= QStyle::State_HasFocus;
  itemDelegate()->paint(&painter, cell, index);
  return width;
}

void ItemTreeView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const int currentItem = ItemOf(currentIndex());
  const int scrolled = horizontalScrollBar()->value();
  int widest = 0;
  // The widest row is looked for also below a sideways scroll bar, as if it were not there: the
  // bar coming or going then never changes the width that made it come or go.
  const int drawnHeight = viewport()->height();
  const int measuredHeight = drawnHeight + (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0);
  int item = outline_.ItemAt(FirstRow());
  int level = outline_.Level(item);
  for (int top = 0; item >= 0 && top < measuredHeight; top += rowHeight_) {
    const QModelIndex index = IndexOf(item);
    const int left = LabelLeft(level);
    const int width = top < drawnHeight ? PaintRow(painter, option, index, QPoint(left, top), item == currentItem)
                                        : LabelWidth(index);
    widest = std::max(widest, left + scrolled + width);

    // The next row's level: one deeper for a first child, otherwise that of the sibling of the
    // item or of one above it.
    const int next = outline_.NextShown(item);
    if (next >= 0 && outline_.Parent(next) == item) {
      ++level;
    } else if (next >= 0) {
      for (int above = item; above != outline_.Parent(next) && above >= 0; above = outline_.Parent(above)) --level;
      ++level;
    }
    item = next;
  }
  // As wide as the widest row on the screen, like a column sized to its visible contents.
  if (widest != contentWidth_) {
    contentWidth_ = widest;
    QMetaObject::invokeMethod(this, &ItemTreeView::updateGeometries, Qt::QueuedConnection);
  }
}

int ItemTreeView::ArrowItemAt(const QPoint& point) const {
  const int item = ItemOf(indexAt(point));
  if (!outline_.HasChildren(item)) return -1;
  const int left = LabelLeft(outline_.Level(item));
  return point.x() >= left - indentation_ && point.x() < left ? item : -1;
}

// A press on a branch arrow opens or closes the item and leaves the selection alone.
void ItemTreeView::mousePressEvent(QMouseEvent* event) {
  const int arrowItem = event->button() == Qt::LeftButton ? ArrowItemAt(event->position().toPoint()) : -1;
  if (arrowItem >= 0) {
    SetOpen(arrowItem, !outline_.IsOpen(arrowItem));
    event->accept();
    return;
  }
  QAbstractItemView::mousePressEvent(event);
}

// A double click on a label opens or closes the item; on an arrow it counts as a second press.
void ItemTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton && ArrowItemAt(point) >= 0) {
    mousePressEvent(event);
    return;
  }
  QAbstractItemView::mouseDoubleClickEvent(event);
  const int item = ItemOf(indexAt(point));
  if (event->button() == Qt::LeftButton && outline_.HasChildren(item)) SetOpen(item, !outline_.IsOpen(item));
}

// '*' opens everything below the current item, '+' and '-' open and close it.
void ItemTreeView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  if (current.isValid() && (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier) {
    switch (event->key()) {
      case Qt::Key_Asterisk: SetExpandedBelow(current, true); return;
      case Qt::Key_Plus: expand(current); return;
      case Qt::Key_Minus: collapse(current); return;
      default: break;
    }
  }
  QAbstractItemView::keyPressEvent(event);
}

// Letters typed in quick succession pick the next row whose label starts with them.
void ItemTreeView::keyboardSearch(const QString& search) {
  if (search.isEmpty() || outline_.RowCount() == 0) return;
  const bool continuing = typedAt_.isValid() && typedAt_.elapsed() < QApplication::keyboardInputInterval();
  typed_ = continuing ? typed_ + search : search;
  typedAt_.start();
  // Adding to what was typed may still match the current row; a new search starts after it.
  const int current = ItemOf(currentIndex());
  int item = outline_.IsShown(current) ? current : outline_.ItemAt(0);
  if (!continuing) item = outline_.NextShown(item) >= 0 ? outline_.NextShown(item) : outline_.ItemAt(0);
  for (int searched = 0; searched < std::min(kSearchedRows, outline_.RowCount()); ++searched) {
    const QModelIndex index = IndexOf(item);
    if (index.data().toString().startsWith(typed_, Qt::CaseInsensitive)) {
      setCurrentIndex(index);
      return;
    }
    item = outline_.NextShown(item);
    if (item < 0) item = outline_.ItemAt(0);
  }
}

// Qt makes the first item current when a view without a current item gets the focus. Here an
// item becomes current only when the user or the program picks one, so node selection never
// runs for an item nobody chose; the view's own current-item change is made quietly and undone.
void ItemTreeView::focusInEvent(QFocusEvent* event) {
  if (currentIndex().isValid()) {
    QAbstractItemView::focusInEvent(event);
    return;
  }
  quiet_ = true;
  QAbstractItemView::focusInEvent(event);
  selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  quiet_ = false;
}

}  // namespace qoxa::qt
