// format and compact: run the command on the source box and print its new text.
#include <string>

#include "cli/Commands.h"
#include "formatengine/WhiteSpaceCompactor.h"

namespace qoxa::cli {

int RunFormatCommand(CliRun& run) {
  // The new text is written out as the command makes it, not put into the source box first; the
  // box's text is handed to the command, its only reader.
  run.window().HandOverSourceText(true);
  OutputStream& out = run.Out();
  const bool json = run.options().json;
  bool started = false;
  const auto write = [&](std::string& piece) {
    if (json && !started) out.Bytes("{\"text\": \"");
    started = true;
    if (json) out.JsonStringPiece(piece);
    else out.Text(piece);
    piece.clear();
  };
  // A failed format shows its message box (printed by the caller) and writes nothing.
  if (!run.commands().FormatSourceBoxTo(write)) return 1;
  if (json) {
    if (!started) out.Bytes("{\"text\": \"");
    out.Bytes("\"}\n");
  }
  return 0;
}

int RunCompactCommand(CliRun& run) {
  // A text the command would keep byte for byte is printed as it stands, without the command's
  // copy of it.
  std::string buffer;
  if (format::HasWhiteSpaceToLookAt(run.window().TextView(app::EditBox::Source, buffer)))
    run.commands().OnCompactClicked();
  return PrintSourceBox(run);
}

}  // namespace qoxa::cli
