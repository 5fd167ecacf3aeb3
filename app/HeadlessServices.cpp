/*
 * Keeps the state of a window in memory (box texts, carets, revisions, button captions and states,
 * the checked radio button, the tree and its current item, messages, clipboard) so that commands
 * can run without one. Box texts are held in shared strings: a reader that took one through
 * SharedSourceText keeps its string as it was, because every change first gets a string of the
 * box's own from Writable. RunWork runs the work at once on the calling thread. The hooks onWork,
 * onDispatch and onCurrentItemChanged let a caller look in while work runs, while events are
 * dispatched and when the current item changes.
 */
#include "app/HeadlessServices.h"

#include <algorithm>
#include <utility>

#include "app/Dialect.h"
#include "platform/CodePage.h"

namespace qoxa::app {
namespace {

size_t Index(auto value) { return static_cast<size_t>(value); }

}  // namespace

HeadlessServices::HeadlessServices() {
  // Each caption goes to the button whose PushButton index matches its place here, converted from
  // UTF-8 to GB18030.
  const char* captions[] = {"寻找文本", "导入树", "格式化", "还原化", "清空文本", "生成代码"};
  for (size_t i = 0; i < captions_.size(); ++i) captions_[i] = platform::Utf8ToGb18030(captions[i]);
  for (auto& text : texts_) text = std::make_shared<std::string>();
  enabled_.fill(true);
  // One entry per dialect, with Jy checked at the start.
  checked_.assign(Dialects().size(), false);
  checked_[Index(RadioButton::Jy)] = true;
  for (auto& text : texts_) text = std::make_shared<std::string>();
}

// When another holder shares the string, a new empty string takes its place rather than the shared
// one being changed, so callers must write the whole text; both callers here do.
std::string& HeadlessServices::Writable(EditBox box) {
  std::shared_ptr<std::string>& text = texts_[Index(box)];
  if (text.use_count() != 1) text = std::make_shared<std::string>();
  return *text;
}

std::string HeadlessServices::Text(EditBox box) const { return *texts_[Index(box)]; }

void HeadlessServices::SetText(EditBox box, std::string_view text) {
  Writable(box).assign(text);
  carets_[Index(box)] = 0;
  if (box == EditBox::Source) sourceMark_ = {};
  ++revisions_[Index(box)];
  if (allSelected_ == static_cast<int>(box)) allSelected_ = -1;  // a new text drops the selection
}

// Unlike SetText, the caret and the source mark stay as they were.
void HeadlessServices::AdoptText(EditBox box, std::string&& text) {
  Writable(box) = std::move(text);
  ++revisions_[Index(box)];
  if (allSelected_ == static_cast<int>(box)) allSelected_ = -1;
}

// The view points into the held string, so it lasts only until the box's text is next replaced.
std::string_view HeadlessServices::TextView(EditBox box, std::string& /*buffer*/) const { return *texts_[Index(box)]; }

std::string HeadlessServices::TextForKeeps(EditBox box, const platform::ProgressStep& step) {
  // A string a reader shares is copied: it stays as the reader has it.
  if (box != EditBox::Source || !handOverSource_ || texts_[Index(box)].use_count() > 1)
    return WindowServices::TextForKeeps(box, step);
  // The hand-over happens once: with the flag cleared, later calls copy. The box is left empty and
  // its revision bumped, so readers see that the text changed.
  handOverSource_ = false;
  std::string text = std::move(*texts_[Index(box)]);
  texts_[Index(box)]->clear();
  ++revisions_[Index(box)];
  return text;
}

std::optional<std::string_view> HeadlessServices::SourceForWork() const { return *texts_[Index(EditBox::Source)]; }

std::shared_ptr<const std::string> HeadlessServices::SharedSourceText() const { return texts_[Index(EditBox::Source)]; }

// The work runs before this returns; onWork may ask to cancel through `progress`, and the result
// is false exactly when a cancel was asked.
bool HeadlessServices::RunWork(std::function<void(LongWork&)> work) {
  ++workCount_;
  platform::WorkProgress progress;
  LongWork longWork(progress);
  if (onWork) onWork(longWork, progress);
  work(longWork);
  return !progress.CancelRequested();
}

uint64_t HeadlessServices::TextRevision(EditBox box) const { return revisions_[Index(box)]; }

void HeadlessServices::FocusAndSelectAll(EditBox box) {
  focused_ = static_cast<int>(box);
  allSelected_ = static_cast<int>(box);
  treeHasFocus_ = false;
}

void HeadlessServices::SetStatus(StatusPart part, std::string_view text, StatusTone tone) {
  status_[Index(part)].assign(text);
  tones_[Index(part)] = tone;
}

void HeadlessServices::SetCaret(EditBox box, size_t offset) {
  // The caret is clamped to the text: offset 10 on a 4-byte text gives 4.
  carets_[Index(box)] = std::min(offset, texts_[Index(box)]->size());
  focused_ = static_cast<int>(box);
  treeHasFocus_ = false;
}

void HeadlessServices::MarkText(EditBox box, size_t from, size_t to) {
  // An empty or reversed range, such as from 5 to 5, clears the mark.
  if (box == EditBox::Source) sourceMark_ = from < to ? Mark{from, to} : Mark{};
}

void HeadlessServices::DropSelection(EditBox box) {
  if (allSelected_ == static_cast<int>(box)) allSelected_ = -1;
}

std::string HeadlessServices::Caption(PushButton button) const { return captions_[Index(button)]; }
void HeadlessServices::SetCaption(PushButton button, std::string_view caption) {
  captions_[Index(button)].assign(caption);
}
bool HeadlessServices::IsEnabled(PushButton button) const { return enabled_[Index(button)]; }
void HeadlessServices::SetEnabled(PushButton button, bool enabled) { enabled_[Index(button)] = enabled; }

bool HeadlessServices::IsChecked(RadioButton radio) const { return checked_[Index(radio)]; }

void HeadlessServices::SetChecked(RadioButton radio, bool checked) {
  // Checking one radio button unchecks all the others; unchecking touches only the one named.
  if (checked) checked_.assign(checked_.size(), false);
  checked_[Index(radio)] = checked;
}

void HeadlessServices::LoadTree(std::shared_ptr<const TreeItems> items) {
  // An empty item list counts as no tree, so the count is 0 and Tree() returns the empty kNone. No
  // item is current afterwards, and onCurrentItemChanged is not called.
  if (items && items->Size() == 0) items.reset();
  tree_ = std::move(items);
  expanded_.assign(tree_ ? tree_->Size() : 0, false);
  current_ = -1;
}

void HeadlessServices::ClearTree() { LoadTree(nullptr); }

const TreeItems& HeadlessServices::Tree() const {
  static const TreeItems kNone;
  return tree_ ? *tree_ : kNone;
}

int HeadlessServices::TreeItemCount() const { return tree_ ? static_cast<int>(tree_->Size()) : 0; }

std::string HeadlessServices::TreeLabel(int position) const {
  std::string label;
  if (position >= 0 && position < TreeItemCount()) tree_->Label(static_cast<size_t>(position), label);
  return label;
}

int HeadlessServices::CurrentItem() const { return current_; }

// Any position outside the items becomes -1. The hook runs only when the current item actually
// changes.
void HeadlessServices::SetCurrentItem(int position) {
  if (position < 0 || position >= TreeItemCount()) position = -1;
  if (position == current_) return;
  current_ = position;
  if (onCurrentItemChanged) onCurrentItemChanged();
}

bool HeadlessServices::IsExpanded(int position) const {
  return position >= 0 && position < TreeItemCount() && expanded_[static_cast<size_t>(position)];
}

void HeadlessServices::Expand(int position) {
  if (position >= 0 && position < TreeItemCount()) expanded_[static_cast<size_t>(position)] = true;
}

void HeadlessServices::FocusTree() {
  treeHasFocus_ = true;
  focused_ = -1;
}

void HeadlessServices::ShowMessage(std::string_view text, std::string_view title) {
  messages_.push_back({std::string(text), std::string(title)});
}

void HeadlessServices::SetClipboardText(std::string_view text) { clipboard_.assign(text); }

// Each dispatch is counted, and onDispatch lets a caller act in the middle of a long loop.
void HeadlessServices::DispatchPendingEvents() {
  ++dispatchCount_;
  if (onDispatch) onDispatch();
}

int HeadlessServices::TreeLevel(int position) const {
  if (position < 0 || position >= TreeItemCount()) return 0;
  return tree_->Level(static_cast<size_t>(position));
}

}  // namespace qoxa::app
