// get --engine ENGINE --path P: one engine parses the source box's text and gives its text for P,
// P taken in the engine's own dialect as it stands.
#include <string>

#include "app/Dialect.h"
#include "app/SelectionCache.h"
#include "cli/Commands.h"
#include "cli/JsonText.h"
#include "platform/CodePage.h"

namespace qoxa::cli {

int RunGetCommand(CliRun& run) {
  const std::string* engineName = run.options().Value("engine");
  const app::Dialect* dialect = engineName != nullptr ? app::DialectNamed(*engineName) : nullptr;
  if (dialect == nullptr) {
    WriteErr("qoxa-json-cli: get needs --engine zy, jy, hx or e2ee\n");  // as the usage text lists them
    return 2;
  }
  const std::string* pathOption = run.options().Value("path");
  if (pathOption == nullptr) {
    WriteErr("qoxa-json-cli: get needs --path P\n");
    return 2;
  }
  const std::string path = ArgumentText(*pathOption);

  // The very engines node selection reads, parsed the same way.
  app::SelectionCache& engines = run.commands().SelectionEngines();
  engines.UseSourceBox(run.window());
  app::EngineAnswer answer = dialect->lookUp(engines, path, !run.options().Flag("compact"), false);
  if (!answer.parse.Ok()) {
    const std::string& failure = answer.parse.message;
    WriteErr(run.options().encoding == "gb18030" ? failure : platform::Gb18030ToUtf8(failure));
    WriteErr("\n");
    return 1;
  }
  std::string text;
  while (answer.value(text, size_t{1} << 20) != app::PiecesStep::Last) {
  }
  if (run.options().json) {
    std::string out = "{\"path\": ";
    AppendJsonStringGb(out, path);
    out += ", \"text\": ";
    AppendJsonStringGb(out, text);
    out += '}';
    run.PrintJson(out);
  } else {
    run.Print(text);
  }
  return 0;
}

}  // namespace qoxa::cli
