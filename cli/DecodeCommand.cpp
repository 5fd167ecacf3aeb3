// decode: the source box's text after loading, that is after the text-changed handling.
#include <string>

#include "cli/Commands.h"

namespace qoxa::cli {

int PrintSourceBox(CliRun& run) {
  // Written from the box's own text, converted piece by piece: no copy of the whole text.
  std::string buffer;
  const std::string_view text = run.window().TextView(app::EditBox::Source, buffer);
  if (run.options().json) {
    run.Out().Bytes("{\"text\": ");
    run.Out().JsonString(text);
    run.Out().Bytes("}\n");
  } else {
    run.Print(text);
  }
  return 0;
}

int RunDecodeCommand(CliRun& run) { return PrintSourceBox(run); }

}  // namespace qoxa::cli
