#pragma once
// Long work of the window (an import, a format, the first parse of a Mode) on a thread of its own.
//
// Work that ends within 15 ms is simply waited for. Beyond that a local event loop
// keeps the window painting and resizing while the work runs; the user's input to the controls is
// held back (nothing the work reads or will replace can change), except Esc and the cancel
// button, which ask the work to stop, and closing the window, which cancels and closes it once
// the work is over. After kShowAfter the status line's progress area shows the
// share done and the cancel button; shorter work shows nothing.
//
// Work that has detached (app::LongWork::Detach) holds everything it uses: once cancelled, the
// window is given back at once and the thread ends by itself, freeing what the work made.
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

#include "app/WindowServices.h"

class QAbstractButton;
class QEventLoop;
class QProgressBar;
class QTimer;
class QWidget;

namespace qoxa::qt {

class StatusLine;

class WorkRunner : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kShowAfter{300};

  // `window`: the window whose input is held back; the progress goes to the status line's area.
  WorkRunner(QWidget* window, StatusLine* statusLine);
  ~WorkRunner() override;

  // Runs the work and answers true when it ran to its end, false when it was cancelled. Work
  // started while other work runs (from a handler the first one's end runs) runs at once.
  bool Run(std::function<void(app::LongWork&)> work);
  // Asks the running work to stop (Esc, the cancel button).
  void Cancel();

  QProgressBar* Bar() const { return bar_; }
  QAbstractButton* CancelButton() const { return cancelButton_; }
  // How many times the progress was shown (for the tests).
  int TimesShown() const { return timesShown_; }
  // For the tests and benchmarks: runs on the work's thread before each work, and when the work
  // has detached (the window no longer waits for its end once it is cancelled).
  std::function<void(app::LongWork&)> beforeWork;
  std::function<void(const platform::WorkProgress&)> afterDetach;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Shared;

  void ShowProgress();
  void UpdateProgress();
  // Ends the local event loop once the work has ended, or was cancelled after it detached.
  void CheckDone();
  bool HeldBack(QObject* watched, QEvent* event);

  QWidget* window_;
  StatusLine* statusLine_;
  QProgressBar* bar_ = nullptr;
  QAbstractButton* cancelButton_ = nullptr;
  QTimer* showTimer_ = nullptr;
  QTimer* updateTimer_ = nullptr;
  std::shared_ptr<Shared> current_;
  QEventLoop* loop_ = nullptr;  // the local event loop while it runs
  bool closeWhenDone_ = false;
  bool progressShown_ = false;
  int timesShown_ = 0;
};

}  // namespace qoxa::qt
