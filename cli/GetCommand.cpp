// get --engine ENGINE --path P: one engine parses the source box's text and gives its text for P,
// P taken in the engine's own dialect as it stands.
#include <optional>
#include <string>
#include <utility>

#include "app/ZyResultText.h"
#include "app/text/SelectionMessages.h"
#include "cli/Commands.h"
#include "cli/JsonText.h"
#include "platform/CodePage.h"
#include "scripthost/JyClient.h"
#include "standins/CometJson.h"
#include "standins/E2eeStore.h"
#include "zyengine/ZyJson.h"

namespace qoxa::cli {
namespace {

std::optional<app::Mode> EngineMode(const std::string& name) {
  if (name == "zy") return app::Mode::Zy;
  if (name == "jy") return app::Mode::Jy;
  if (name == "hx") return app::Mode::Hx;
  if (name == "e2ee") return app::Mode::E2ee;
  return std::nullopt;
}

}  // namespace

int RunGetCommand(CliRun& run) {
  const std::string* engineName = run.options().Value("engine");
  const std::optional<app::Mode> mode = engineName != nullptr ? EngineMode(*engineName) : std::nullopt;
  if (!mode) {
    WriteErr("qoxa-json-cli: get needs --engine zy, jy, hx or e2ee\n");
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
  std::optional<std::string> text;
  // Without a text: the engine cannot read the source, or (jy) was stopped by a limit.
  std::string failure = app::UnreadableSourceMessage(*mode);
  switch (*mode) {
    case app::Mode::Zy:
      if (const zy::ZyJson* document = engines.Zy())
        text = app::ZyResultText(*document, path, !run.options().Flag("compact"));
      break;
    case app::Mode::Jy: {
      if (std::optional<std::string> value = engines.JyNativeValue(path)) {
        text = std::move(*value);
        break;
      }
      const app::SelectionCache::JyDocument document = engines.Jy();
      script::JyStatus status = document.status;
      if (document.client != nullptr) {
        engines.JyEvaluated(path);
        script::JyReply reply = document.client->GetValue(path, true);
        status = reply.status;
        if (status == script::JyStatus::Answered) text = std::move(reply.text);
      }
      if (!text) failure = app::JyFailureMessage(status);
      break;
    }
    case app::Mode::Hx:
      if (const standins::CometJson* document = engines.Hx()) text = document->Query(path).TextValue();
      break;
    case app::Mode::E2ee:
      if (const standins::E2eeStore* store = engines.E2ee()) text = store->Text(path);
      break;
  }
  if (!text) {
    WriteErr(run.options().encoding == "gb18030" ? failure : platform::Gb18030ToUtf8(failure));
    WriteErr("\n");
    return 1;
  }
  if (run.options().json) {
    std::string out = "{\"path\": ";
    AppendJsonStringGb(out, path);
    out += ", \"text\": ";
    AppendJsonStringGb(out, *text);
    out += '}';
    run.PrintJson(out);
  } else {
    run.Print(*text);
  }
  return 0;
}

}  // namespace qoxa::cli
