#pragma once
// Progress and cancellation of long work (a parse, an import walk, a format), in plain C++.
//
// The work reports how far it has come and looks at the cancel flag now and then; another thread
// (the window's) may read the share done and ask the work to stop. Work that stops on request
// reports so to its caller, which then drops what it built and leaves everything it was going to
// replace as it was. Work done without a WorkProgress (the command-line tool, the tests) pays one
// null test per check.
#include <algorithm>
#include <atomic>
#include <cstdint>

namespace qoxa::platform {

class WorkProgress {
 public:
  // The share of the whole work done, 0 to 1.
  double Share() const { return static_cast<double>(millionths_.load(std::memory_order_relaxed)) / 1e6; }
  void SetShare(double share) {
    const double clamped = std::clamp(share, 0.0, 1.0);
    millionths_.store(static_cast<uint32_t>(clamped * 1e6), std::memory_order_relaxed);
  }
  // Asks the work to stop at its next check; it cannot be taken back.
  void RequestCancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool CancelRequested() const { return cancelled_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> millionths_{0};
  std::atomic<bool> cancelled_{false};
};

// One step of a piece of work: the share [begin, end] of the whole that the step covers. A step
// reports its own progress as done out of total and asks whether to go on. A default-made step
// reports to nobody and never stops.
class ProgressStep {
 public:
  ProgressStep() = default;
  ProgressStep(WorkProgress* progress, double begin, double end) : progress_(progress), begin_(begin), end_(end) {}

  // Reports `done` of `total` units of this step; false when the work should stop.
  bool Report(uint64_t done, uint64_t total) const {
    if (progress_ == nullptr) return true;
    if (total > 0)
      progress_->SetShare(begin_ + (end_ - begin_) * static_cast<double>(done) / static_cast<double>(total));
    return !progress_->CancelRequested();
  }
  bool Cancelled() const { return progress_ != nullptr && progress_->CancelRequested(); }
  // The part [from, to] (shares of this step) as a step of its own.
  ProgressStep Part(double from, double to) const {
    return {progress_, begin_ + (end_ - begin_) * from, begin_ + (end_ - begin_) * to};
  }

 private:
  WorkProgress* progress_ = nullptr;
  double begin_ = 0;
  double end_ = 1;
};

}  // namespace qoxa::platform
