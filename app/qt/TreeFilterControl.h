#pragma once
// The find box's filter mode: while it is on, the tree shows only the items whose label matches
// the find text, with their ancestors, all open, the matches marked; the status line counts them
// ("第 3 / 120 个") and find next goes from match to match. Letters match without case unless
// asked; the text may be a regular expression.
//
// The walk over the labels runs on a thread of its own, so the window answers throughout: its
// first slice (a small tree whole) on the window's thread, so the first rows show at once; then
// the thread readies the rows found so far (the items shown, their rows and an outline with all of
// them open, app/PreparedTree.h) as soon as a screenful is found (or after a moment), again every
// second while it walks, and at its end, and the window only swaps them in. The window's thread
// never passes over the items shown, even when they are millions.
#include <QAction>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/TreeFilter.h"

class QLineEdit;

namespace qoxa::qt {

class ItemTreeView;
class StatusLine;
class TreeModel;
class TreeRowDelegate;

class TreeFilterControl : public QObject {
  Q_OBJECT

 public:
  // `makeCurrent` makes an item of the whole tree current: as the window does (node selection),
  // or with `quiet` as it was before the rows changed (no event).
  TreeFilterControl(QLineEdit* find, ItemTreeView* tree, TreeModel* model, StatusLine* status,
                    std::function<void(int item, bool quiet)> makeCurrent);

  // The filter mode, its options, and whether a filter is being shown (mode on, find text given).
  void SetFilterMode(bool on);
  bool FilterMode() const { return filterAction_->isChecked(); }
  void SetCaseSensitive(bool on);
  void SetRegex(bool on);
  bool Active() const { return active_; }
  bool Walking() const { return job_ != nullptr; }
  // A change of the find text or of an option that has not been taken up yet, or a walk going on.
  bool Busy() const { return restartTimer_.isActive() || Walking(); }
  // The matches of the rows shown, as positions of the whole tree.
  const std::vector<int32_t>& Matches() const { return matches_; }

  // Find next and previous among the matches; the window calls these instead of its own find
  // next while a filter is shown.
  void Next(bool backwards);
  // A new tree was loaded: the filter, if on, runs over it.
  void TreeLoaded();
  // Waits for the walk's end and shows its rows (for tests and benchmarks).
  void Finish();
  ~TreeFilterControl() override;

  // The funnel drawn in the text colour of the application's palette (after a change of theme).
  void UpdateIcon();
  QAction* FilterAction() const { return filterAction_; }
  QAction* CaseAction() const { return caseAction_; }
  QAction* RegexAction() const { return regexAction_; }

 private:
  struct Rows;
  struct Job;

  void Restart();
  // Starts the walk's thread over the rest of the walk.
  void StartJob(std::unique_ptr<app::TreeFilterWalk> walk, bool shownOnce);
  // Shows the rows the walk's thread readied last, if they are of the running job.
  void TakeRows(const std::shared_ptr<Job>& job);
  void Show(Rows rows);
  void ShowCount();
  void StopJob();
  // The walk's thread: walks on from where the window's first slice stopped, readies rows as due.
  static void WalkOn(std::shared_ptr<Job> job, std::unique_ptr<app::TreeFilterWalk> walk,
                     TreeFilterControl* control, bool shownOnce);
  static void Walk(const std::shared_ptr<Job>& job, app::TreeFilterWalk& walk, TreeFilterControl* control,
                   bool shownOnce);
  // The rows of what `walk` found so far.
  static Rows RowsOf(const app::TreeFilterWalk& walk);
  // The current item of the whole tree; one the filter hides is current again once shown.
  int CurrentItem();

  QLineEdit* find_;
  ItemTreeView* tree_;
  TreeModel* model_;
  StatusLine* status_;
  std::function<void(int, bool)> makeCurrent_;
  QAction* filterAction_;
  QAction* caseAction_;
  QAction* regexAction_;
  QTimer restartTimer_;  // typing: the filter restarts once the keys pause
  QTimer countTimer_;    // the count in the status line while the walk goes on
  std::shared_ptr<Job> job_;  // the walk's thread, while it runs
  bool active_ = false;       // a filter is shown (mode on, find text given)
  bool done_ = false;         // every item was walked for the rows shown
  std::vector<int32_t> matches_;
  int keptCurrent_ = -1;
  std::optional<bool> pendingNext_;  // find next (backwards?) waiting for the walk's next rows
};

}  // namespace qoxa::qt
