#pragma once
// The find box's filter mode: while it is on, the tree shows only the items whose label matches
// the find text, with their ancestors, all open, the matches marked; the status line counts them
// ("第 3 / 120 个") and find next goes from match to match. Letters match without case unless
// asked; the text may be a regular expression.
//
// The items are walked on the window's thread a slice of time at a time between events, so the
// window answers throughout; the first rows are shown as soon as a screenful is found (or after
// a moment), then again every second while the walk goes on (while showing them is quick), and
// at its end.
#include <QAction>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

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
  bool Active() const { return walk_ != nullptr; }
  bool Walking() const { return timer_.isActive(); }
  // A change of the find text or of an option that has not been taken up yet, or a walk going on.
  bool Busy() const { return restartTimer_.isActive() || timer_.isActive(); }
  // The matches found so far, as positions of the whole tree.
  const std::vector<int32_t>& Matches() const;

  // Find next and previous among the matches; the window calls these instead of its own find
  // next while a filter is shown.
  void Next(bool backwards);
  // A new tree was loaded: the filter, if on, runs over it.
  void TreeLoaded();
  // Completes the walk at once (for tests and benchmarks).
  void Finish();

  // The funnel drawn in the text colour of the application's palette (after a change of theme).
  void UpdateIcon();
  QAction* FilterAction() const { return filterAction_; }
  QAction* CaseAction() const { return caseAction_; }
  QAction* RegexAction() const { return regexAction_; }

 private:
  void Restart();
  void WalkSlice();
  void Publish();
  void ShowCount();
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
  QTimer timer_;         // the walk's slices
  std::unique_ptr<app::TreeFilterWalk> walk_;
  QElapsedTimer started_;
  QElapsedTimer lastPublished_;
  int keptCurrent_ = -1;
  bool published_ = false;
  qint64 publishMs_ = 0;  // how long showing the rows took last time
  size_t publishedCount_ = 0;
};

}  // namespace qoxa::qt
