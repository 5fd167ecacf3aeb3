// The tree and the source text in step, and copying from tree items.
#include "app/MainCommands.h"

namespace qoxa::app {

void MainCommands::OnSelectItemAtCaret() {}

void MainCommands::CopyItemText(int item, ItemText what) {
  if (item < 0 || item >= window_.TreeItemCount()) return;
  if (what == ItemText::Label) window_.SetClipboardText(window_.TreeLabel(item));
}

}  // namespace qoxa::app
