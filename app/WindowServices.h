#pragma once
// The window-system services the commands rely on. The Qt window implements them for the user;
// HeadlessServices implements them in memory for the tests and the command-line tool.
// All texts are GB18030 bytes, the engines' byte text; implementations convert at their boundary.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/PreparedTree.h"
#include "app/TreeItems.h"
#include "platform/WorkProgress.h"

namespace qoxa::app {

enum class EditBox {
  Source,  // JSON_源文本
  Path,    // json语法编辑框
  Result,  // json_结果编辑框
  Find,    // JSON_编辑框_查找
};

enum class PushButton {
  Find,          // 寻找json文本
  Import,        // JSON解析_按钮_解析
  Format,        // JSON解析_按钮_格式化
  Compact,       // 还原化
  Clear,         // JSON解析_按钮_清空
  GenerateCode,  // JSON生成代码
};

enum class RadioButton {
  Jy,    // 精易
  Zy,    // zyjson
  Hx,    // 彗星
  E2ee,  // E2EE
};

// The radio button that checks a Mode (its dialect's, app/Dialect.h).
RadioButton RadioOf(Mode mode);

// One row of the comparison of the engines ("四库对比"): a Mode's path for an item and the start of
// the value its engine finds there (GB18030).
struct ComparisonRow {
  Mode mode = Mode::Jy;
  std::string path;
  std::string value;     // the first kComparisonValueBytes bytes, or the engine's failure message
  bool cut = false;      // the value goes on
  bool failed = false;   // the engine cannot read the source text
  bool differs = false;  // the value differs from the one most engines give
};
inline constexpr size_t kComparisonValueBytes = 4000;

// A change of an edit box's text: bytes [from, from + removed) of the text before became bytes
// [from, from + inserted) of the text after. `whole` when the extent is not known (the whole text
// may differ); the other fields are then 0.
struct TextChange {
  size_t from = 0;
  size_t removed = 0;
  size_t inserted = 0;
  bool whole = true;
};

// One change that covers `first` and then `second` (made on the text `first` left); whole when
// either is.
TextChange Combine(const TextChange& first, const TextChange& second);

// The edits of a box since they were last taken, as one change (for a window's TakeTextChange).
class PendingTextChange {
 public:
  void Add(const TextChange& edit) {
    change_ = pending_ ? Combine(change_, edit) : edit;
    pending_ = true;
  }
  void AddWhole() { Add(TextChange{}); }
  // What changed since the last call; no change at all when nothing did.
  TextChange Take() {
    const TextChange change = pending_ ? change_ : TextChange{0, 0, 0, false};
    pending_ = false;
    return change;
  }

 private:
  TextChange change_;
  bool pending_ = false;
};

// What one call of TextPieces gave.
enum class PiecesStep {
  More,    // the next piece was appended to `out` (it may be empty: the producer waits for more)
  Last,    // the last piece was appended
  Afresh,  // `out` now holds the whole text, which takes the place of every piece handed out before
};
// A text handed out a piece at a time (see WindowServices::ShowTextInPieces): each call appends
// the next piece, of about `bytes`, to `out`.
using TextPieces = std::function<PiecesStep(std::string& out, size_t bytes)>;
// The TextPieces of a producer that only appends and answers true while more remains.
TextPieces AppendingPieces(std::function<bool(std::string& out, size_t bytes)> pieces);

// The parts of the status line.
enum class StatusPart {
  Notice,  // a message of the last command (clicking an error's message goes to its place)
  Source,  // the source text's size and line count
  Import,  // the last import: items and time
  Item,    // the current item's place in the source text
};

enum class StatusTone {
  Plain,
  Error,  // drawn in red
};

// A line and a column, both from 1 (the column counts characters).
struct TextPlace {
  size_t line = 1;
  size_t column = 1;
  bool operator==(const TextPlace&) const = default;
};

// The place of `offset` in a GB18030 text (clamped to its end), counted the slow way: for
// windows that keep no line index. A byte from 0x81 up starts a character of two bytes, or of
// four when the second byte is a digit; line breaks are LF, CR LF and a CR alone.
TextPlace CountPlace(std::string_view text, size_t offset);
// The place `offset` bytes into `text`, where `text` starts at `place` (at a character start,
// not between the CR and the LF of a line break).
TextPlace AdvancePlace(TextPlace place, std::string_view text, size_t offset);
// The lines of a GB18030 text (CountPlace(text, SIZE_MAX).line): no byte of a character beyond
// ASCII is a CR or an LF, so the line breaks are counted without reading characters.
size_t CountLines(std::string_view text);

// A copy of `text` with room to spare for a reader that takes it over (see TextForKeeps), made in
// pieces between which `step` reports and may stop it: empty when it asked to cancel.
std::string CopyForKeeps(std::string_view text, const platform::ProgressStep& step = {});

// Long work handed to WindowServices::RunWork: its progress and the user's request to cancel
// (Step), and a way to say when it no longer needs the window (Detach).
class LongWork {
 public:
  explicit LongWork(platform::WorkProgress& progress, std::function<void()> onDetach = {})
      : step_(&progress, 0, 1), onDetach_(std::move(onDetach)) {}
  const platform::ProgressStep& Step() const { return step_; }
  bool Cancelled() const { return step_.Cancelled(); }
  // From here on the work reads and writes only what it owns (what its function holds by value):
  // a window that runs it on another thread may then, once the user cancels, take its controls
  // back without waiting for the work to stop and free what it made.
  void Detach() {
    if (onDetach_) onDetach_();
  }

 private:
  platform::ProgressStep step_;
  std::function<void()> onDetach_;
};

// A whole new text for an edit box, readied for it on any thread by the box's TextPreparer and
// handed to it by WindowServices::AdoptPreparedText on the window's thread. A window that keeps
// more than the bytes of a text (the Qt window's line index) makes it in the preparer, so that
// adopting a big text costs the window's thread no pass over it.
struct PreparedText {
  virtual ~PreparedText() = default;
  std::string text;
};
// Holds nothing of the window: it may run on a work thread, even after the window has gone.
using TextPreparer = std::function<std::unique_ptr<PreparedText>(std::string&& text)>;

class WindowServices;

// The share of long work's progress that copying the source box's text takes.
constexpr double kSourceCopyShare = 0.05;

// Long work (WindowServices::RunWork) on a copy of the source box's text: the work copies the
// text, the only thing it reads of the window, detaches, and hands the copy to `work` with the
// rest of its progress; so a cancelled command need not be waited for. Answers as RunWork.
bool RunWorkOnSourceText(WindowServices& window,
                         std::function<void(std::string&& source, const platform::ProgressStep& step)> work);
// RunWorkOnSourceText for work that only reads the text: it is handed the window's shared
// string where the window has one (SharedSourceText), else a copy of its own.
bool RunWorkOnSharedSourceText(
    WindowServices& window,
    std::function<void(std::shared_ptr<const std::string> source, const platform::ProgressStep& step)> work);

class WindowServices {
 public:
  virtual ~WindowServices() = default;

  // Edit boxes. Setting a text by program does not raise the text-changed event; the commands
  // run the text-changed handling themselves where the window would have run it.
  virtual std::string Text(EditBox box) const = 0;
  virtual void SetText(EditBox box, std::string_view text) = 0;
  // A number that changes whenever the box's text may have changed (a program write or a user
  // edit), so that a command can tell an unchanged text without reading it. 0: not counted, the
  // caller compares the text itself.
  virtual uint64_t TextRevision(EditBox /*box*/) const { return 0; }
  // Sets the text from a string whose storage the box may take over (no copy of a big text).
  virtual void AdoptText(EditBox box, std::string&& text) { SetText(box, text); }
  // The box's TextPreparer, and AdoptText of what it (or any other) prepared.
  virtual TextPreparer PreparerOf(EditBox /*box*/) const {
    return [](std::string&& text) {
      auto prepared = std::make_unique<PreparedText>();
      prepared->text = std::move(text);
      return prepared;
    };
  }
  virtual void AdoptPreparedText(EditBox box, std::unique_ptr<PreparedText> prepared) {
    AdoptText(box, std::move(prepared->text));
  }
  // Shows a text that may be big, handed out in pieces. Here all pieces are taken at once; the Qt
  // window shows the first piece (more than a screenful) at once and adds the rest from its event
  // loop while the user already reads and scrolls. Until the text is complete, anything that reads
  // or edits the box (these services, the user's keys, menu or drop) first completes it, and
  // setting the box's text drops the rest. The pieces may read an engine's document: a command
  // that may change it calls FinishShowingPieces first.
  virtual void ShowTextInPieces(EditBox box, TextPieces pieces);
  // Completes a text still being shown in pieces (see above).
  virtual void FinishShowingPieces() {}
  // The box's text for reading at once: a view of the window's own copy where it keeps the
  // text as GB18030, else the text converted into `buffer` (which the caller keeps for the
  // next call). Valid until the box or the buffer changes.
  virtual std::string_view TextView(EditBox box, std::string& buffer) const {
    buffer = Text(box);
    return buffer;
  }
  // The box's text as a string the caller keeps (a tree document takes it over as its own
  // text), with some room to spare at its end so that it can be padded without a copy. A window
  // may hand over its own string where nothing reads the box again (see HeadlessServices).
  // With `step`, the copy may stop early when the step asks to cancel (the string is then empty).
  // Long work (RunWork) may call it from its own thread for the source box: nothing changes the
  // box while the work runs.
  virtual std::string TextForKeeps(EditBox box, const platform::ProgressStep& step = {});
  // The source box's text for long work to read in place, from its own thread, as long as the
  // work does not detach (nothing changes the box while the work runs): no copy of a big text.
  // nullopt for a window that keeps no such view; the work then copies the text (TextForKeeps).
  virtual std::optional<std::string_view> SourceForWork() const { return std::nullopt; }
  // The source box's text as a string the window shares with a reader that keeps it after the
  // work (the import's tree document, an engine's document that reads its text after the parse):
  // no copy of a big text. It stays unchanged while a reader holds it, since the window then
  // writes a new text into a string of its own. nullptr for a window that keeps no such string;
  // the reader then takes a copy (TextForKeeps). Asked on the window's thread.
  virtual std::shared_ptr<const std::string> SharedSourceText() const { return nullptr; }
  // What changed in the box's text since the last call: one change covering every edit since
  // then. A window that does not follow the edits answers a whole change.
  virtual TextChange TakeTextChange(EditBox /*box*/) { return {}; }
  // These and the places below read the box through TextView: no copy of the text in a window
  // that keeps it as GB18030.
  virtual size_t TextLength(EditBox box) const {
    std::string buffer;
    return TextView(box, buffer).size();
  }
  // Bytes [from, to) of the box's text (clamped to it).
  virtual std::string TextRange(EditBox box, size_t from, size_t to) const {
    std::string buffer;
    const std::string_view text = TextView(box, buffer);
    to = std::min(to, text.size());
    return std::string(text.substr(std::min(from, to), to - std::min(from, to)));
  }
  // Replaces bytes [from, to) of the box's text by `text`, as an edit in place: the caret, the
  // selection and the scroll position stay on the same text (an offset inside the range goes to
  // mapInside(offset), by default to the end of the new text). Like SetText it raises no
  // text-changed event.
  virtual void ReplaceText(EditBox box, size_t from, size_t to, std::string_view text,
                           const std::function<size_t(size_t)>& mapInside = {}) {
    (void)mapInside;
    std::string whole = Text(box);
    to = std::min(to, whole.size());
    whole.replace(std::min(from, to), to - std::min(from, to), text);
    SetText(box, whole);
  }
  // The source box's select-all toggle: focus and select everything, or drop the selection
  // (the box keeps the focus, so the next press reaches it).
  virtual void FocusAndSelectAll(EditBox box) = 0;
  virtual void DropSelection(EditBox box) = 0;

  // Push buttons. A disabled button raises no click.
  virtual std::string Caption(PushButton button) const = 0;
  virtual void SetCaption(PushButton button, std::string_view caption) = 0;
  virtual bool IsEnabled(PushButton button) const = 0;
  virtual void SetEnabled(PushButton button, bool enabled) = 0;

  // Radio buttons: one exclusive group; checking one unchecks the others.
  virtual bool IsChecked(RadioButton radio) const = 0;
  virtual void SetChecked(RadioButton radio, bool checked) = 0;

  // The tree view. Positions count items in list order from 0; -1 means no item. The view
  // shares the items (they never change) and asks them for the labels of the rows it shows.
  virtual void LoadTree(std::shared_ptr<const TreeItems> items) = 0;  // replaces every item in one operation
  // Whether the view wants new items readied off the window's thread (PreparedTree, made by the
  // command's long work) and handed over by LoadPreparedTree, which is LoadTree without the pass
  // over the items; a window without a view of its own (the tests', the CLI's) wants nothing made.
  virtual bool WantsPreparedTree() const { return false; }
  virtual void LoadPreparedTree(std::unique_ptr<PreparedTree> prepared);
  virtual void ClearTree() = 0;
  // The items the view shows; nullptr when it shows none.
  virtual std::shared_ptr<const TreeItems> ShownItems() const = 0;
  virtual int TreeItemCount() const = 0;
  virtual std::string TreeLabel(int position) const = 0;  // "" for a position that does not exist
  virtual int CurrentItem() const = 0;
  // Makes the item current; when the current item changes this raises the current-item-changed
  // event, which runs node selection.
  virtual void SetCurrentItem(int position) = 0;
  virtual bool IsExpanded(int position) const = 0;
  virtual void Expand(int position) = 0;
  virtual void FocusTree() = 0;

  // The status line below the result box: texts in parts of their own (empty hides a part).
  virtual void SetStatus(StatusPart /*part*/, std::string_view /*text*/, StatusTone /*tone*/ = StatusTone::Plain) {}
  // Whether the window shows facts about the source text: its size and lines in the status line,
  // the current item's value marked in the source box with its place (a window without them, such
  // as the command-line tool's, need not count lines after every change of a big text, nor find
  // where values are written).
  virtual bool ShowsSourceFacts() const { return true; }

  // Places in a multi-line box (the source box). Offsets are byte offsets into its text.
  // The caret; SetCaret also gives the box the focus and scrolls the caret into view.
  virtual size_t CaretOffset(EditBox /*box*/) const { return 0; }
  virtual void SetCaret(EditBox /*box*/, size_t /*offset*/) {}
  // Highlights bytes [from, to) apart from the selection and scrolls them into view (from first);
  // an empty range removes the highlight.
  virtual void MarkText(EditBox /*box*/, size_t /*from*/, size_t /*to*/) {}
  // The line (from 1) and the column (characters from the line's start, from 1) of an offset,
  // and the number of lines (a text without line breaks has one).
  virtual TextPlace PlaceOf(EditBox box, size_t offset) const {
    std::string buffer;
    return CountPlace(TextView(box, buffer), offset);
  }
  virtual size_t LineCount(EditBox box) const {
    std::string buffer;
    return CountLines(TextView(box, buffer));
  }

  // A modal message box with one OK button; an empty title means the window system's default.
  virtual void ShowMessage(std::string_view text, std::string_view title) = 0;
  virtual void SetClipboardText(std::string_view text) = 0;
  // Dispatches the window messages that are pending (the find command keeps the window responsive).
  virtual void DispatchPendingEvents() = 0;

  // Runs long work (an import, a format, a parse ahead of the first selection) and answers true
  // when it ran to its end, false when the user cancelled it. Here it runs at once on the calling
  // thread (the tests, the command-line tool); the Qt window runs it on a thread of its own while
  // it keeps painting, holds back the user's input, shows the progress after a moment and lets
  // Esc cancel. The work must leave every control alone: it may only call TextForKeeps and
  // SourceForWork (see there); what it makes it hands back through what its function holds.
  virtual bool RunWork(std::function<void(LongWork&)> work);
  // Frees what `garbage` holds when it is the last holder, where that does not keep the window
  // waiting (the Qt window: on another thread). Here: at once.
  virtual void DisposeLater(std::shared_ptr<const void> garbage) { garbage.reset(); }

  // Shows the comparison of the engines for an item (the Qt window: a dialog). Here: nothing.
  virtual void ShowComparison(const std::vector<ComparisonRow>& rows) { (void)rows; }
};

}  // namespace qoxa::app
