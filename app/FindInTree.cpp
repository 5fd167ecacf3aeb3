// Find in tree: the first item whose label contains the find box's text becomes current.
#include <chrono>
#include <optional>
#include <string>

#include "app/MainCommands.h"
#include "app/TreeWalk.h"
#include "app/text/LabelSearch.h"
#include "platform/CodePage.h"

namespace qoxa::app {
namespace {

// The window stays responsive: pending events are dispatched at least this often while searching.
constexpr std::chrono::milliseconds kDispatchInterval{10};
// Items searched between two looks at the clock.
constexpr int kItemsPerClockCheck = 2048;

}  // namespace

void MainCommands::OnFindClicked() {
  window_.FinishShowingPieces();
  window_.SetCaption(PushButton::Find, platform::Utf8ToGb18030("寻找中…"));
  window_.SetEnabled(PushButton::Find, false);

  // The count taken here holds for the whole search; an item removed meanwhile (events dispatched
  // below may run an import) has an empty label, which an empty find text does not match either.
  const int count = window_.TreeItemCount();
  // The labels are made in list order by a walk over the items the view shows, as long as it
  // shows them; once events have replaced them, each label is asked of the view.
  const std::shared_ptr<const TreeItems> walked = window_.ShownItems();
  std::optional<TreeWalk> walk;
  if (walked) walk.emplace(walked->Document(), walked->PathMode(), false, walked->Order());
  std::string label;
  // The find box can change only while events are dispatched, so it is read again after each
  // dispatch rather than for every item.
  std::string findText = window_.Text(EditBox::Find);
  bool found = false;
  auto lastDispatch = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    if (walk && walk->Next()) {
      walk->Label(label);
    } else {
      walk.reset();
      label = window_.TreeLabel(i);
    }
    if (LabelContains(label, findText)) {
      found = true;
      ShowNotice({});
      window_.SetCurrentItem(i);  // runs node selection
      window_.FocusTree();
      break;
    }
    if ((i + 1) % kItemsPerClockCheck == 0) {
      const auto now = std::chrono::steady_clock::now();
      if (now - lastDispatch >= kDispatchInterval) {
        window_.DispatchPendingEvents();
        findText = window_.Text(EditBox::Find);
        if (walk && window_.ShownItems() != walked) walk.reset();
        lastDispatch = std::chrono::steady_clock::now();
      }
    }
  }

  // Like find next, a search that finds nothing says so.
  if (!found) ShowNotice(platform::Utf8ToGb18030("未找到"));
  window_.SetEnabled(PushButton::Find, true);
  window_.SetCaption(PushButton::Find, platform::Utf8ToGb18030("寻找文本"));
}

// Find next (Enter in the find box, F3) and previous (Shift+F3): the nearest item after (before)
// the current one whose label contains the find text, going round at the end; from the first
// (last) item when none is current. The current item itself is the last one looked at. Like a
// click, it only picks an item: a value still arriving in the result box is not waited for.
void MainCommands::OnFindNext(bool backwards) {
  const int count = window_.TreeItemCount();
  const std::string findText = window_.Text(EditBox::Find);
  const int current = window_.CurrentItem();
  const int step = backwards ? -1 : 1;
  int at = current < 0 ? (backwards ? count - 1 : 0) : current + step;
  for (int looked = 0; looked < count; ++looked, at += step) {
    at = (at % count + count) % count;
    if (LabelContains(window_.TreeLabel(at), findText)) {
      ShowNotice({});
      window_.SetCurrentItem(at);  // runs node selection
      return;
    }
  }
  ShowNotice(platform::Utf8ToGb18030("未找到"));
}

}  // namespace qoxa::app
