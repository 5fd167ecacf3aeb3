#include "app/qt/TreeFilterControl.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/qt/ItemTreeView.h"
#include "app/qt/StatusLine.h"
#include "app/qt/TreeModel.h"
#include "app/qt/TreeRowDelegate.h"
#include "platform/CodePage.h"

namespace qoxa::qt {
namespace {

constexpr int kSliceMilliseconds = 15;  // of walking between two looks at the events
constexpr size_t kItemsPerClockCheck = 2048;
constexpr size_t kScreenful = 200;        // shown items that are worth showing at once
constexpr qint64 kFirstShowMs = 250;      // the first rows are shown by then at the latest
constexpr qint64 kShowIntervalMs = 1000;  // then again this often while the walk goes on,
constexpr qint64 kQuickShowMs = 40;       // as long as showing the rows took no longer than this
constexpr int kTypingPauseMs = 150;

// A funnel, filled while the filter is on (a line edit's action shows no checked state).
QIcon FunnelIcon(const QColor& colour, bool filled) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath funnel;
  funnel.moveTo(2, 3);
  funnel.lineTo(14, 3);
  funnel.lineTo(9.5, 8.5);
  funnel.lineTo(9.5, 13.5);
  funnel.lineTo(6.5, 12);
  funnel.lineTo(6.5, 8.5);
  funnel.closeSubpath();
  painter.setPen(QPen(colour, 1.2));
  painter.setBrush(filled ? QBrush(colour) : QBrush(Qt::NoBrush));
  painter.drawPath(funnel);
  painter.end();
  return QIcon(pixmap);
}

}  // namespace

TreeFilterControl::TreeFilterControl(QLineEdit* find, ItemTreeView* tree, TreeModel* model, StatusLine* status,
                                     std::function<void(int, bool)> makeCurrent)
    : QObject(find), find_(find), tree_(tree), model_(model), status_(status), makeCurrent_(std::move(makeCurrent)) {
  filterAction_ = new QAction(QStringLiteral("筛选树(&F)"), this);
  UpdateIcon();
  filterAction_->setCheckable(true);
  filterAction_->setToolTip(QStringLiteral("筛选：树中只显示标签含有查找文本的项及其上级"));
  find->addAction(filterAction_, QLineEdit::TrailingPosition);
  caseAction_ = new QAction(QStringLiteral("区分大小写(&C)"), this);
  caseAction_->setCheckable(true);
  regexAction_ = new QAction(QStringLiteral("正则表达式(&R)"), this);
  regexAction_->setCheckable(true);
  for (QAction* action : {filterAction_, caseAction_, regexAction_}) {
    connect(action, &QAction::toggled, this, &TreeFilterControl::Restart);
  }
  connect(filterAction_, &QAction::toggled, this, &TreeFilterControl::UpdateIcon);
  // The count says which match is current, however it became current.
  connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (walk_) ShowCount();
  });
  // The find box's context menu holds the options too.
  find->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(find, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    QMenu* menu = find_->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    menu->addAction(filterAction_);
    menu->addAction(caseAction_);
    menu->addAction(regexAction_);
    menu->popup(find_->mapToGlobal(position));
  });
  restartTimer_.setSingleShot(true);
  restartTimer_.setInterval(kTypingPauseMs);
  connect(&restartTimer_, &QTimer::timeout, this, &TreeFilterControl::Restart);
  connect(find, &QLineEdit::textChanged, this, [this] {
    if (FilterMode()) restartTimer_.start();
  });
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &TreeFilterControl::WalkSlice);
}

void TreeFilterControl::UpdateIcon() {
  filterAction_->setIcon(FunnelIcon(QApplication::palette().color(QPalette::Text), filterAction_->isChecked()));
}

void TreeFilterControl::SetFilterMode(bool on) { filterAction_->setChecked(on); }
void TreeFilterControl::SetCaseSensitive(bool on) { caseAction_->setChecked(on); }
void TreeFilterControl::SetRegex(bool on) { regexAction_->setChecked(on); }

const std::vector<int32_t>& TreeFilterControl::Matches() const {
  static const std::vector<int32_t> none;
  return walk_ ? walk_->Matches() : none;
}

int TreeFilterControl::CurrentItem() {
  const int current = model_->PositionOf(tree_->currentIndex());
  if (current >= 0) keptCurrent_ = current;
  return keptCurrent_;
}

void TreeFilterControl::TreeLoaded() {
  keptCurrent_ = -1;
  walk_.reset();
  timer_.stop();
  if (FilterMode()) Restart();
}

void TreeFilterControl::Restart() {
  restartTimer_.stop();
  timer_.stop();
  walk_.reset();
  auto* delegate = qobject_cast<TreeRowDelegate*>(tree_->itemDelegate());
  const QString text = find_->text();
  const std::shared_ptr<const app::TreeItems> items = model_->Items();
  if (!FilterMode() || text.isEmpty() || !items) {
    if (delegate != nullptr) delegate->ClearHighlight();
    if (!model_->ShowsAll()) {
      const int current = CurrentItem();
      model_->ShowAll();
      tree_->expand(model_->IndexOf(0));
      if (current >= 0) makeCurrent_(current, true);
    }
    if (FilterMode() || status_->Part(app::StatusPart::Notice).startsWith(QStringLiteral("第 ")))
      status_->SetPart(app::StatusPart::Notice, {}, app::StatusTone::Plain);
    tree_->viewport()->update();
    return;
  }
  const bool caseSensitive = caseAction_->isChecked();
  const bool regex = regexAction_->isChecked();
  app::LabelMatcher matcher(platform::Utf8ToGb18030(text.toStdString()), regex, caseSensitive);
  if (!matcher.Valid()) {
    if (delegate != nullptr) delegate->ClearHighlight();
    status_->SetPart(app::StatusPart::Notice, QStringLiteral("正则表达式有误"), app::StatusTone::Error);
    return;
  }
  if (delegate != nullptr) {
    QRegularExpression pattern(
        regex ? text : QRegularExpression::escape(text),
        caseSensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
    delegate->SetHighlight(pattern);
  }
  walk_ = std::make_unique<app::TreeFilterWalk>(items, std::move(matcher));
  published_ = false;
  publishedCount_ = 0;
  started_.start();
  lastPublished_.start();
  timer_.start();
  WalkSlice();  // a small tree is filtered at once
}

void TreeFilterControl::WalkSlice() {
  if (!walk_) return;
  QElapsedTimer slice;
  slice.start();
  while (walk_->Step(kItemsPerClockCheck) && slice.elapsed() < kSliceMilliseconds) {
  }
  const bool done = walk_->Done();
  if (done) timer_.stop();
  const size_t shown = walk_->Shown().size();
  const bool firstDue = !published_ && (shown >= kScreenful || started_.elapsed() >= kFirstShowMs);
  // Showing many rows (laying out the outline of a million of them) holds the window for a moment:
  // once it takes long, the rest is shown at the end only.
  const bool againDue = published_ && publishMs_ <= kQuickShowMs && shown != publishedCount_ &&
                        lastPublished_.elapsed() >= kShowIntervalMs;
  if (done || firstDue || againDue) Publish();
  else ShowCount();
}

void TreeFilterControl::Finish() {
  if (!walk_) return;
  while (walk_->Step(size_t{1} << 20)) {
  }
  WalkSlice();
}

// The rows found so far replace those shown: every one open, the current item kept when shown.
void TreeFilterControl::Publish() {
  QElapsedTimer publishing;
  publishing.start();
  published_ = true;
  publishedCount_ = walk_->Shown().size();
  lastPublished_.start();
  const int current = CurrentItem();
  const int firstRow = tree_->indexAt(QPoint(0, 0)).isValid() ? model_->PositionOf(tree_->indexAt(QPoint(0, 0))) : -1;
  model_->ShowSome(walk_->ShownItems(), walk_->Shown());
  tree_->SetExpandedBelow(model_->IndexOfRowItem(0), true);
  if (current >= 0 && model_->IndexOf(current).isValid()) {
    makeCurrent_(current, true);  // the same item: node selection does not run again
    if (firstRow >= 0 && model_->IndexOf(firstRow).isValid())
      tree_->scrollTo(model_->IndexOf(firstRow), QAbstractItemView::PositionAtTop);
    tree_->scrollTo(model_->IndexOf(current));
  }
  ShowCount();
  publishMs_ = publishing.elapsed();
}

void TreeFilterControl::ShowCount() {
  if (!walk_) return;
  const std::vector<int32_t>& matches = walk_->Matches();
  const int current = model_->PositionOf(tree_->currentIndex());
  const auto at = std::lower_bound(matches.begin(), matches.end(), current);
  const bool onMatch = at != matches.end() && *at == current;
  QString text = onMatch ? QStringLiteral("第 %1 / %2 个").arg(at - matches.begin() + 1).arg(matches.size())
                         : (matches.empty() && walk_->Done() ? QStringLiteral("未找到")
                                                             : QStringLiteral("共 %1 个").arg(matches.size()));
  if (!walk_->Done()) text += QStringLiteral("…");
  status_->SetPart(app::StatusPart::Notice, text, app::StatusTone::Plain);
}

void TreeFilterControl::Next(bool backwards) {
  if (!walk_) return;
  if (walk_->Matches().size() < 64 && !walk_->Done()) Finish();  // what is next may still be unknown
  const std::vector<int32_t>& matches = walk_->Matches();
  if (matches.empty()) {
    ShowCount();
    return;
  }
  const int current = model_->PositionOf(tree_->currentIndex());
  int32_t target;
  if (backwards) {
    const auto before = std::lower_bound(matches.begin(), matches.end(), current);
    target = before == matches.begin() ? matches.back() : *(before - 1);
  } else {
    const auto after = std::upper_bound(matches.begin(), matches.end(), current);
    target = after == matches.end() ? matches.front() : *after;
  }
  if (!model_->IndexOf(target).isValid()) Publish();  // found after the rows last shown
  makeCurrent_(target, false);
  ShowCount();
}

}  // namespace qoxa::qt
