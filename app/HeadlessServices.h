#pragma once
// WindowServices kept in memory: the window as the tests and the command-line tool see it.
// Every control's state is a plain field that the owner can read back after a command ran.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/TreeItems.h"
#include "app/WindowServices.h"

namespace qoxa::app {

class HeadlessServices : public WindowServices {
 public:
  struct Message {
    std::string text;
    std::string title;
  };

  // The initial captions, 精易 checked, every text empty, an empty tree.
  HeadlessServices();

  std::string Text(EditBox box) const override;
  void SetText(EditBox box, std::string_view text) override;
  void AdoptText(EditBox box, std::string&& text) override;
  std::string_view TextView(EditBox box, std::string& buffer) const override;
  std::string TextForKeeps(EditBox box, const platform::ProgressStep& step = {}) override;
  // Work runs at once on the calling thread: it reads the box's own string.
  std::optional<std::string_view> SourceForWork() const override;
  // The box's own string, shared (a change of the text gives the box a new one while a reader
  // holds the old).
  std::shared_ptr<const std::string> SharedSourceText() const override;
  // With `handOver`, the next TextForKeeps of the source box gives away the box's own string
  // and leaves the box empty: for a command-line run whose command reads the box only once
  // (tree, parse), so that a large text is never copied. Off by default.
  void HandOverSourceText(bool handOver) { handOverSource_ = handOver; }
  uint64_t TextRevision(EditBox box) const override;
  void FocusAndSelectAll(EditBox box) override;
  void DropSelection(EditBox box) override;

  std::string Caption(PushButton button) const override;
  void SetCaption(PushButton button, std::string_view caption) override;
  bool IsEnabled(PushButton button) const override;
  void SetEnabled(PushButton button, bool enabled) override;

  bool IsChecked(RadioButton radio) const override;
  void SetChecked(RadioButton radio, bool checked) override;

  void LoadTree(std::shared_ptr<const TreeItems> items) override;
  void ClearTree() override;
  std::shared_ptr<const TreeItems> ShownItems() const override { return tree_; }
  int TreeItemCount() const override;
  std::string TreeLabel(int position) const override;
  int CurrentItem() const override;
  void SetCurrentItem(int position) override;
  bool IsExpanded(int position) const override;
  void Expand(int position) override;
  void FocusTree() override;

  void SetStatus(StatusPart part, std::string_view text, StatusTone tone = StatusTone::Plain) override;
  bool ShowsSourceFacts() const override { return showsSourceFacts_; }
  void SetShowsSourceFacts(bool shows) { showsSourceFacts_ = shows; }
  size_t CaretOffset(EditBox box) const override { return carets_[static_cast<size_t>(box)]; }
  void SetCaret(EditBox box, size_t offset) override;
  void MarkText(EditBox box, size_t from, size_t to) override;

  void ShowMessage(std::string_view text, std::string_view title) override;
  void SetClipboardText(std::string_view text) override;
  void DispatchPendingEvents() override;
  // Runs the work at once on the calling thread, after onWork.
  bool RunWork(std::function<void(LongWork&)> work) override;

  // What the owner reads back: the items shown (none after a clear).
  const TreeItems& Tree() const;
  // How many ancestors the item has: 0 for a top-level item.
  int TreeLevel(int position) const;
  const std::vector<Message>& Messages() const { return messages_; }
  void ClearMessages() { messages_.clear(); }
  const std::string& Clipboard() const { return clipboard_; }
  void ShowComparison(const std::vector<ComparisonRow>& rows) override { comparison_ = rows; }
  const std::vector<ComparisonRow>& Comparison() const { return comparison_; }
  // The edit box that has the focus (only the source box's toggle moves it), and whether its
  // whole text is selected.
  bool HasFocus(EditBox box) const { return focused_ == static_cast<int>(box); }
  bool AllSelected(EditBox box) const { return allSelected_ == static_cast<int>(box); }
  bool TreeHasFocus() const { return treeHasFocus_; }
  int DispatchCount() const { return dispatchCount_; }
  // How many pieces of long work have run.
  int WorkCount() const { return workCount_; }
  const std::string& Status(StatusPart part) const { return status_[static_cast<size_t>(part)]; }
  StatusTone Tone(StatusPart part) const { return tones_[static_cast<size_t>(part)]; }
  struct Mark {
    size_t from = 0;
    size_t to = 0;
    bool operator==(const Mark&) const = default;
  };
  // The source box's highlight (empty: none).
  Mark SourceMark() const { return sourceMark_; }

  // Raised when the current item changes (the window wires it to node selection).
  std::function<void()> onCurrentItemChanged;
  // Runs on each DispatchPendingEvents, standing in for the handlers that pending messages would run.
  std::function<void()> onDispatch;
  // Runs before each piece of long work with its progress: a test may cancel it there, as a user
  // who presses Esc at once.
  std::function<void(LongWork&, platform::WorkProgress&)> onWork;

 private:
  // Each box's text. A text never changes in place: a new text is a new string (the old one
  // reused only where nobody shares it), so that a reader given it by SharedSourceText keeps
  // reading the same bytes.
  std::array<std::shared_ptr<std::string>, 4> texts_;
  // The box's string for writing: a new one where a reader shares the old.
  std::string& Writable(EditBox box);
  std::array<uint64_t, 4> revisions_{1, 1, 1, 1};
  std::array<std::string, 6> captions_;
  std::array<bool, 6> enabled_{};
  std::vector<bool> checked_;  // one per dialect of the table
  std::shared_ptr<const TreeItems> tree_;
  std::vector<bool> expanded_;
  int current_ = -1;
  int focused_ = -1;
  int allSelected_ = -1;
  bool treeHasFocus_ = false;
  std::vector<Message> messages_;
  std::string clipboard_;
  std::vector<ComparisonRow> comparison_;
  int dispatchCount_ = 0;
  int workCount_ = 0;
  std::array<std::string, 4> status_;
  std::array<StatusTone, 4> tones_{};
  std::array<size_t, 4> carets_{};
  Mark sourceMark_;
  bool handOverSource_ = false;
  bool showsSourceFacts_ = true;
};

}  // namespace qoxa::app
