// Code generation: the snippet for the checked Mode with the path box's text in it, put on the
// clipboard, and the Mode's message.
#include <optional>
#include <string>

#include "app/Dialect.h"
#include "app/MainCommands.h"

namespace qoxa::app {

void MainCommands::OnGenerateCodeClicked() {
  window_.FinishShowingPieces();
  // With no radio button checked nothing happens.
  const std::optional<Mode> mode = CheckedModeOf(window_);
  if (!mode) return;
  const GeneratedCode code = DialectOf(*mode).generateCode(window_, window_.Text(EditBox::Path));
  window_.SetClipboardText(code.snippet);
  window_.ShowMessage(code.message, {});
}

}  // namespace qoxa::app
