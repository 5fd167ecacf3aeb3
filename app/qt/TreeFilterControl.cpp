#include "app/qt/TreeFilterControl.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <optional>
#include <thread>
#include <utility>

#include "app/qt/ItemTreeView.h"
#include "app/qt/StatusLine.h"
#include "app/qt/TreeModel.h"
#include "app/qt/TreeRowDelegate.h"
#include "app/CommandStop.h"
#include "app/PreparedTree.h"
#include "platform/CodePage.h"

namespace qoxa::qt {
namespace {

constexpr int kFirstSliceMs = 10;  // of walking on the window's thread before the thread takes over
constexpr size_t kItemsPerClockCheck = 2048;
constexpr size_t kScreenful = 200;  // shown items that are worth showing at once
constexpr std::chrono::milliseconds kFirstShow{250};      // the first rows are shown by then at the latest
constexpr std::chrono::milliseconds kShowInterval{1000};  // then again this often while the walk goes on
constexpr int kCountIntervalMs = 100;                     // the count in the status line, this often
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

// Rows readied for the model and the view: the items shown so far with their rows and outline
// (every item open), and the matches among them.
struct TreeFilterControl::Rows {
  std::unique_ptr<app::PreparedTree> prepared;
  std::vector<int32_t> positions;  // of the items shown, in the whole tree
  std::vector<int32_t> matches;
  bool done = false;  // the walk is over
};

// What the window's thread and the walk's share. The walk's thread posts to the control only
// while it holds `mutex` and the job is not cancelled, and the control cancels under the mutex
// before it goes: nothing is ever posted to a control that is gone.
struct TreeFilterControl::Job {
  std::mutex mutex;
  std::condition_variable ended;
  bool cancelled = false;   // under mutex
  std::optional<Rows> ready;  // under mutex: the rows readied last, not yet taken
  bool over = false;        // under mutex: the last rows are readied, or the walk failed
  std::optional<app::StopReason> failed;  // under mutex: memory ran out (or another fault)
  std::atomic<bool> stop{false};   // cancelled, as the walk sees it between steps
  std::atomic<bool> hurry{false};  // Finish waits: no rows before the end
  std::atomic<bool> soon{false};   // find next waits for a match: rows as soon as one more is found
  std::atomic<size_t> matchCount{0};
};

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
    if (active_) ShowCount();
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
  countTimer_.setInterval(kCountIntervalMs);
  connect(&countTimer_, &QTimer::timeout, this, &TreeFilterControl::ShowCount);
}

TreeFilterControl::~TreeFilterControl() { StopJob(); }

void TreeFilterControl::UpdateIcon() {
  filterAction_->setIcon(FunnelIcon(QApplication::palette().color(QPalette::Text), filterAction_->isChecked()));
}

void TreeFilterControl::SetFilterMode(bool on) { filterAction_->setChecked(on); }
void TreeFilterControl::SetCaseSensitive(bool on) { caseAction_->setChecked(on); }
void TreeFilterControl::SetRegex(bool on) { regexAction_->setChecked(on); }

int TreeFilterControl::CurrentItem() {
  const int current = model_->PositionOf(tree_->currentIndex());
  if (current >= 0) keptCurrent_ = current;
  return keptCurrent_;
}

void TreeFilterControl::TreeLoaded() {
  keptCurrent_ = -1;
  StopJob();
  pendingNext_.reset();
  active_ = false;
  matches_.clear();
  if (FilterMode()) Restart();
}

void TreeFilterControl::StopJob() {
  countTimer_.stop();
  if (!job_) return;
  {
    const std::lock_guard lock(job_->mutex);
    job_->cancelled = true;
  }
  job_->stop = true;
  job_.reset();  // the thread frees what it made
}

void TreeFilterControl::Restart() {
  restartTimer_.stop();
  StopJob();
  pendingNext_.reset();
  active_ = false;
  done_ = false;
  matches_.clear();
  auto* delegate = qobject_cast<TreeRowDelegate*>(tree_->itemDelegate());
  const QString text = find_->text();
  const std::shared_ptr<const app::TreeItems> items = model_->Items();
  if (!FilterMode() || text.isEmpty() || !items) {
    if (delegate != nullptr) delegate->ClearHighlight();
    if (!model_->ShowsAll()) {
      const int current = CurrentItem();
      model_->ShowAll();  // the whole tree's rows and outline as they were before the filter
      tree_->expand(model_->IndexOf(0));
      if (current >= 0) {
        makeCurrent_(current, true);
        tree_->scrollTo(model_->IndexOf(current));
      }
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
  active_ = true;
  auto walk = std::make_unique<app::TreeFilterWalk>(items, std::move(matcher));
  // A first slice here: a small tree is filtered at once, and a screenful found in it is shown
  // at once (readying that few rows costs the window's thread nothing to speak of).
  QElapsedTimer slice;
  slice.start();
  while (walk->Step(kItemsPerClockCheck) && slice.elapsed() < kFirstSliceMs && walk->Shown().size() < kScreenful) {
  }
  const bool shown = walk->Done() || walk->Shown().size() >= kScreenful;
  if (shown) Show(RowsOf(*walk));
  if (!walk->Done()) StartJob(std::move(walk), shown);
  ShowCount();
}

TreeFilterControl::Rows TreeFilterControl::RowsOf(const app::TreeFilterWalk& walk) {
  Rows rows;
  app::TreeOpening everything;
  everything.everything = true;
  rows.prepared = std::make_unique<app::PreparedTree>(walk.ShownItems(), true, everything);
  rows.positions = walk.Shown();
  rows.matches = walk.Matches();
  rows.done = walk.Done();
  return rows;
}

void TreeFilterControl::StartJob(std::unique_ptr<app::TreeFilterWalk> walk, bool shownOnce) {
  job_ = std::make_shared<Job>();
  job_->matchCount = walk->Matches().size();
  app::TreeFilterWalk* walked = walk.get();
  try {
    std::thread(&TreeFilterControl::WalkOn, job_, std::move(walk), this, shownOnce).detach();
  } catch (const std::system_error&) {  // no thread to be had: the walk ends here
    job_.reset();
    while (walked->Step(size_t{1} << 20)) {
    }
    Show(RowsOf(*walked));
    return;
  }
  countTimer_.start();
}

// An exception must not leave the thread: it ends the walk, and the window says so.
void TreeFilterControl::WalkOn(std::shared_ptr<Job> job, std::unique_ptr<app::TreeFilterWalk> walk,
                               TreeFilterControl* control, bool shownOnce) {
  std::optional<app::StopReason> failed;
  try {
    Walk(job, *walk, control, shownOnce);
    return;
  } catch (const std::bad_alloc&) {
    failed = app::StopReason::OutOfMemory;
  } catch (...) {
    failed = app::StopReason::Fault;
  }
  walk.reset();  // what the walk found goes back first
  const std::lock_guard lock(job->mutex);
  if (job->cancelled) return;
  job->ready.reset();
  job->failed = failed;
  job->over = true;
  job->ended.notify_all();
  QMetaObject::invokeMethod(control, [control, job] { control->TakeRows(job); }, Qt::QueuedConnection);
}

void TreeFilterControl::Walk(const std::shared_ptr<Job>& job, app::TreeFilterWalk& walk,
                             TreeFilterControl* control, bool shownOnce) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point started = Clock::now();
  Clock::time_point lastReady = started;
  size_t readyCount = shownOnce ? walk.Shown().size() : 0;
  size_t readyMatches = shownOnce ? walk.Matches().size() : 0;
  bool more = true;
  while (more && !job->stop) {
    more = walk.Step(kItemsPerClockCheck);
    job->matchCount = walk.Matches().size();
    if (!more || job->hurry) continue;
    const Clock::time_point now = Clock::now();
    const size_t shown = walk.Shown().size();
    const bool firstDue = !shownOnce && (shown >= kScreenful || now - started >= kFirstShow);
    const bool againDue = shownOnce && shown != readyCount && now - lastReady >= kShowInterval;
    const bool askedFor = job->soon && walk.Matches().size() > readyMatches;
    if (!firstDue && !againDue && !askedFor) continue;
    job->soon = false;
    Rows rows = RowsOf(walk);
    const std::lock_guard lock(job->mutex);
    if (job->cancelled) return;
    job->ready = std::move(rows);
    QMetaObject::invokeMethod(control, [control, job] { control->TakeRows(job); }, Qt::QueuedConnection);
    shownOnce = true;
    readyCount = shown;
    readyMatches = walk.Matches().size();
    lastReady = Clock::now();
  }
  if (job->stop) return;
  Rows rows = RowsOf(walk);
  const std::lock_guard lock(job->mutex);
  if (job->cancelled) return;
  job->ready = std::move(rows);
  job->over = true;
  job->ended.notify_all();
  QMetaObject::invokeMethod(control, [control, job] { control->TakeRows(job); }, Qt::QueuedConnection);
}

void TreeFilterControl::TakeRows(const std::shared_ptr<Job>& job) {
  if (job != job_) return;  // rows of a walk since stopped
  std::optional<Rows> rows;
  std::optional<app::StopReason> failed;
  {
    const std::lock_guard lock(job->mutex);
    rows.swap(job->ready);
    failed = job->failed;
  }
  if (failed) {  // the rows shown stay; the count stops where it was
    StopJob();
    pendingNext_.reset();
    done_ = true;
    const std::string message = platform::Gb18030ToUtf8(app::StoppedMessage(app::Command::Find, *failed));
    status_->SetPart(app::StatusPart::Notice, QString::fromStdString(message), app::StatusTone::Error);
    return;
  }
  if (!rows) return;  // taken already
  if (rows->done) StopJob();
  Show(std::move(*rows));
}

void TreeFilterControl::Finish() {
  if (!job_) return;
  const std::shared_ptr<Job> job = job_;
  job->hurry = true;
  {
    std::unique_lock lock(job->mutex);
    job->ended.wait(lock, [&] { return job->over; });
  }
  TakeRows(job);
}

// The rows found so far replace those shown: every one open, the current item kept when shown.
void TreeFilterControl::Show(Rows rows) {
  const int current = CurrentItem();
  const int firstRow = tree_->indexAt(QPoint(0, 0)).isValid() ? model_->PositionOf(tree_->indexAt(QPoint(0, 0))) : -1;
  done_ = rows.done;
  matches_ = std::move(rows.matches);
  model_->ShowSomePrepared(std::move(rows.prepared), std::move(rows.positions));
  if (current >= 0 && model_->IndexOf(current).isValid()) {
    makeCurrent_(current, true);  // the same item: node selection does not run again
    if (firstRow >= 0 && model_->IndexOf(firstRow).isValid())
      tree_->scrollTo(model_->IndexOf(firstRow), QAbstractItemView::PositionAtTop);
    tree_->scrollTo(model_->IndexOf(current));
  }
  ShowCount();
  if (pendingNext_) Next(*std::exchange(pendingNext_, std::nullopt));
}

void TreeFilterControl::ShowCount() {
  if (!active_) return;
  const size_t count = std::max(matches_.size(), job_ ? job_->matchCount.load() : size_t{0});
  const int current = model_->PositionOf(tree_->currentIndex());
  const auto at = std::lower_bound(matches_.begin(), matches_.end(), current);
  const bool onMatch = at != matches_.end() && *at == current;
  QString text = onMatch ? QStringLiteral("第 %1 / %2 个").arg(at - matches_.begin() + 1).arg(count)
                         : (count == 0 && done_ ? QStringLiteral("未找到") : QStringLiteral("共 %1 个").arg(count));
  if (!done_) text += QStringLiteral("…");
  status_->SetPart(app::StatusPart::Notice, text, app::StatusTone::Plain);
}

// The match after (or before) the current item among those shown. One the walk has not reached
// yet (or, going round, one at the far end) is waited for without holding the window: the walk
// readies its rows as soon as it finds another match, and find next goes on then.
void TreeFilterControl::Next(bool backwards) {
  if (!active_) return;
  pendingNext_.reset();
  const int current = model_->PositionOf(tree_->currentIndex());
  std::optional<int32_t> target;
  if (backwards) {
    const auto before = std::lower_bound(matches_.begin(), matches_.end(), current);
    if (before != matches_.begin()) {
      target = *(before - 1);
    } else if (done_ && !matches_.empty()) {
      target = matches_.back();
    }
  } else {
    const auto after = std::upper_bound(matches_.begin(), matches_.end(), current);
    if (after != matches_.end()) {
      target = *after;
    } else if (done_ && !matches_.empty()) {
      target = matches_.front();
    }
  }
  if (!target) {
    if (Walking()) {
      pendingNext_ = backwards;
      job_->soon = !backwards;  // going round backwards needs the walk's end
    }
    ShowCount();
    return;
  }
  makeCurrent_(*target, false);
  ShowCount();
}

}  // namespace qoxa::qt
