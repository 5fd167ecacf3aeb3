#include "app/qt/WorkRunner.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "app/qt/StatusLine.h"

namespace qoxa::qt {
namespace {

constexpr int kBarSteps = 1000;
constexpr std::chrono::milliseconds kUpdateEvery{100};
// Short enough that the window answers input within 50 ms of a command that turns out long, even
// when a busy machine adds its delays to the command's own work before and after.
constexpr std::chrono::milliseconds kWaitBeforeEvents{15};

}  // namespace

// What the window and the work's thread share. The thread keeps it alive to its end, so that work
// left running after a cancel still has its progress and its function.
struct WorkRunner::Shared {
  platform::WorkProgress progress;
  std::function<void(app::LongWork&)> work;
  std::exception_ptr error;  // what the work threw, thrown again on the window's thread

  std::mutex mutex;
  bool detached = false;
  bool ended = false;
  WorkRunner* waiting = nullptr;  // the runner to wake, while it waits for this work

  std::condition_variable changed;

  void Mark(bool Shared::*flag) {
    std::lock_guard lock(mutex);
    this->*flag = true;
    if (waiting != nullptr) QMetaObject::invokeMethod(waiting, &WorkRunner::CheckDone, Qt::QueuedConnection);
    changed.notify_all();
  }
  // Waits for the work's end, at most `limit`.
  void WaitForEnd(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, limit, [this] { return ended; });
  }
  bool Done() {
    std::lock_guard lock(mutex);
    return ended || (detached && progress.CancelRequested());
  }
};

WorkRunner::WorkRunner(QWidget* window, StatusLine* statusLine)
    : QObject(window), window_(window), statusLine_(statusLine) {
  bar_ = new QProgressBar(statusLine_->ProgressArea());
  bar_->setObjectName(QStringLiteral("进度条"));
  bar_->setRange(0, kBarSteps);
  bar_->setFixedSize(160, 14);
  bar_->setFormat(QStringLiteral("%p%"));
  auto* cancel = new QToolButton(statusLine_->ProgressArea());
  cancel->setObjectName(QStringLiteral("取消按钮"));
  cancel->setText(QStringLiteral("取消"));
  cancel->setToolTip(QStringLiteral("取消 (Esc)"));
  cancel->setAutoRaise(true);
  cancel->setFixedHeight(18);
  cancelButton_ = cancel;
  statusLine_->ProgressLayout()->addWidget(bar_);
  statusLine_->ProgressLayout()->addWidget(cancelButton_);
  connect(cancelButton_, &QAbstractButton::clicked, this, &WorkRunner::Cancel);

  showTimer_ = new QTimer(this);
  showTimer_->setSingleShot(true);
  connect(showTimer_, &QTimer::timeout, this, &WorkRunner::ShowProgress);
  updateTimer_ = new QTimer(this);
  updateTimer_->setInterval(kUpdateEvery);
  connect(updateTimer_, &QTimer::timeout, this, &WorkRunner::UpdateProgress);
}

WorkRunner::~WorkRunner() = default;

bool WorkRunner::Run(std::function<void(app::LongWork&)> work) {
  if (current_) {
    platform::WorkProgress progress;
    app::LongWork longWork(progress);
    work(longWork);
    return !progress.CancelRequested();
  }
  auto shared = std::make_shared<Shared>();
  shared->work = std::move(work);
  shared->waiting = this;
  current_ = shared;
  // The thread is never joined: it ends by itself, and the window waits for it unless the work
  // was cancelled after it detached (then it touches nothing of the window any more). A thread
  // the system cannot start is the command's exception: no work is left running.
  struct StartGuard {
    std::shared_ptr<Shared>& current;
    bool started = false;
    ~StartGuard() {
      if (!started) current.reset();
    }
  } startGuard{current_};
  std::thread([shared, hook = beforeWork, detachHook = afterDetach] {
    try {
      app::LongWork longWork(shared->progress, [&shared, &detachHook] {
        shared->Mark(&Shared::detached);
        if (detachHook) detachHook(shared->progress);
      });
      if (hook) hook(longWork);
      shared->work(longWork);
    } catch (...) {
      shared->error = std::current_exception();
    }
    shared->work = nullptr;  // what the work held is freed here, not on the window's thread
    shared->Mark(&Shared::ended);
  }).detach();
  startGuard.started = true;

  // Work that ends at once is waited for without handling events, as a command without a thread
  // would be: the window does not paint what it shows for a moment (a busy caption) in between.
  shared->WaitForEnd(kWaitBeforeEvents);
  QEventLoop loop;
  qApp->installEventFilter(this);
  showTimer_->start(kShowAfter - kWaitBeforeEvents);
  if (!shared->Done()) {
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
  }
  qApp->removeEventFilter(this);
  showTimer_->stop();
  updateTimer_->stop();
  if (progressShown_) {
    progressShown_ = false;
    statusLine_->ProgressArea()->hide();
    QApplication::restoreOverrideCursor();
  }
  bool ended = false;
  {
    std::lock_guard lock(shared->mutex);
    shared->waiting = nullptr;
    ended = shared->ended;
  }
  current_.reset();
  if (closeWhenDone_) {
    closeWhenDone_ = false;
    QTimer::singleShot(0, window_, &QWidget::close);
  }
  if (ended && shared->error) std::rethrow_exception(shared->error);
  return ended && !shared->progress.CancelRequested();
}

void WorkRunner::Cancel() {
  if (!current_) return;
  current_->progress.RequestCancel();
  CheckDone();
}

void WorkRunner::CheckDone() {
  if (loop_ != nullptr && current_ && current_->Done()) loop_->quit();
}

void WorkRunner::ShowProgress() {
  if (!current_) return;
  ++timesShown_;
  progressShown_ = true;
  UpdateProgress();
  statusLine_->ProgressArea()->show();
  QApplication::setOverrideCursor(Qt::BusyCursor);
  updateTimer_->start();
}

void WorkRunner::UpdateProgress() {
  if (current_) bar_->setValue(static_cast<int>(current_->progress.Share() * kBarSteps));
}

bool WorkRunner::eventFilter(QObject* watched, QEvent* event) {
  if (current_ && HeldBack(watched, event)) return true;
  return QObject::eventFilter(watched, event);
}

// The user's input reaches no control but the cancel button; Esc cancels wherever it is pressed;
// closing the window cancels and closes it when the work is over. Painting, resizing and the
// pointer's movements go on.
bool WorkRunner::HeldBack(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Close:
      if (watched != window_) return false;
      closeWhenDone_ = true;
      Cancel();
      event->ignore();
      return true;
    case QEvent::Shortcut: return true;
    default: break;
  }
  if (!watched->isWidgetType()) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) Cancel();
      return true;
    case QEvent::ShortcutOverride:
      event->accept();  // the key goes to the control (and is held back there), not to a shortcut
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: return watched != cancelButton_;
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress: return true;
    default: return false;
  }
}

}  // namespace qoxa::qt
