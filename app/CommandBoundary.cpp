// The exception boundary of the window's thread: every command the window runs enters here.
#include <new>

#include "app/MainCommands.h"
#include "platform/CodePage.h"

namespace qoxa::app {

bool MainCommands::Run(Command command, const std::function<void()>& body) {
  StopReason reason = StopReason::Fault;
  std::string pathBefore;
  bool pathKept = false;
  try {
    pathBefore = window_.Text(EditBox::Path);
    pathKept = true;
    body();
    return true;
  } catch (const std::bad_alloc&) {
    reason = StopReason::OutOfMemory;
  } catch (...) {
    reason = StopReason::Fault;
  }
  // The memory the command took is free again once the exception has left it, so putting the
  // window back normally succeeds; should it fail too, the window stays as the command left it.
  try {
    RecoverFromStop(pathKept ? &pathBefore : nullptr);
    ShowNotice(StoppedMessage(command, reason), StatusTone::Error);
  } catch (...) {
  }
  return false;
}

void MainCommands::ReportStopped(Command command, StopReason reason) {
  try {
    RecoverFromStop(nullptr);
    ShowNotice(StoppedMessage(command, reason), StatusTone::Error);
  } catch (...) {
  }
}

// The commands change the window only once their work is done (a new tree, a new source text),
// so what a stop may have left is the start of a command: the import button made busy, a radio
// button checked for an import that did not come, an item made current whose value did not come
// and the path box rewritten for it.
void MainCommands::RecoverFromStop(const std::string* pathBefore) {
  decodingSource_ = false;
  restoringItem_ = false;
  window_.SetEnabled(PushButton::Import, true);
  window_.SetCaption(PushButton::Import, platform::Utf8ToGb18030("导入树"));
  if (const std::shared_ptr<const TreeItems> shown = window_.ShownItems())
    window_.SetChecked(RadioOf(shown->PathMode()), true);
  if (window_.CurrentItem() != itemBeforeSelection_) {
    restoringItem_ = true;
    window_.SetCurrentItem(itemBeforeSelection_ < window_.TreeItemCount() ? itemBeforeSelection_ : -1);
    restoringItem_ = false;
  }
  if (pathBefore != nullptr && window_.Text(EditBox::Path) != *pathBefore) window_.SetText(EditBox::Path, *pathBefore);
}

}  // namespace qoxa::app
