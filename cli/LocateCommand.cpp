// locate --path P: import, put P into the path box as a user edit would, and read it as Enter in
// the path box does.
#include <string>

#include "app/MainCommands.h"
#include "cli/Commands.h"
#include "cli/JsonText.h"
#include "platform/CodePage.h"

namespace qoxa::cli {

int RunLocateCommand(CliRun& run) {
  const std::string* pathOption = run.options().Value("path");
  if (pathOption == nullptr) {
    WriteErr("qoxa-json-cli: locate needs --path P\n");
    return 2;
  }
  run.commands().OnImportClicked();
  if (!run.window().Messages().empty()) return 1;  // the empty-source message
  run.window().SetText(app::EditBox::Path, ArgumentText(*pathOption));
  const app::LocateOutcome outcome = run.commands().OnPathEntered();
  const bool named = outcome.found || outcome.expression;
  const std::string result = named ? run.window().Text(app::EditBox::Result) : std::string();
  if (run.options().json) {
    std::string out = "{\"item\": ";
    out += outcome.found ? std::to_string(outcome.item) : std::string("null");
    out += ", \"result\": ";
    AppendJsonStringGb(out, result);
    out += ", \"status\": ";
    AppendJsonStringGb(out, outcome.status);
    out += '}';
    run.PrintJson(out);
  } else if (outcome.found) {
    run.Print(std::to_string(outcome.item) + "\n" + result);
  } else if (outcome.expression) {
    run.Print(result);
  }
  if (named) return 0;
  WriteErr(run.options().encoding == "gb18030" ? outcome.status : platform::Gb18030ToUtf8(outcome.status));
  WriteErr("\n");
  return 1;
}

}  // namespace qoxa::cli
