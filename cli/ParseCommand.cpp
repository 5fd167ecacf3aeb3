// parse --engine ENGINE: one engine parses the source box's text; "ok" or its failure.
#include <string>

#include "cli/Commands.h"
#include "cli/JsonText.h"
#include "formatengine/JsonCodec.h"
#include "platform/CodePage.h"
#include "scripthost/JyClient.h"
#include "standins/CometJson.h"
#include "standins/E2eeStore.h"
#include "treeengine/JsonDoc.h"
#include "zyengine/ZyJson.h"

namespace qoxa::cli {
namespace {

struct ParseOutcome {
  bool ok = false;
  std::string message;  // GB18030; empty on success
};

// The tree document's ParseText: its message ends in (line:column).
ParseOutcome ParseWithDoc(CliRun& run) {
  ParseOutcome outcome;
  // The parse is the only reader of the box: its text is handed over, not copied.
  run.window().HandOverSourceText(true);
  auto document = std::make_shared<tree::JsonDoc>();
  run.KeepUntilExit(document);
  outcome.ok = document->ParseOwnedText(run.window().TextForKeeps(app::EditBox::Source), false, &outcome.message);
  if (outcome.ok) outcome.message.clear();
  return outcome;
}

// The codec's own reader: its message.
ParseOutcome ParseWithCodec(CliRun& run) {
  ParseOutcome outcome;
  format::ParseResult result;
  std::string buffer;
  run.KeepUntilExit(std::make_shared<format::JsonNode>(
      run.commands().Codec().ReadJson(run.window().TextView(app::EditBox::Source, buffer), result)));
  outcome.ok = result.ok;
  if (!outcome.ok) outcome.message = result.message;
  return outcome;
}

// The zy engine: its scanner's result code.
ParseOutcome ParseWithZy(CliRun& run) {
  ParseOutcome outcome;
  auto document = std::make_shared<zy::ZyJson>();
  run.KeepUntilExit(document);
  int resultCode = 0;
  std::string buffer;
  outcome.ok = document->Parse(run.window().TextView(app::EditBox::Source, buffer), false, &resultCode) != 0;
  if (!outcome.ok) outcome.message = std::to_string(resultCode);
  return outcome;
}

ParseOutcome Failed(bool ok) { return ok ? ParseOutcome{true, {}} : ParseOutcome{false, "failed"}; }

ParseOutcome ParseWithJy(CliRun& run) {
  std::string buffer;
  const script::JyReply reply = script::JyClient("da").Parse(run.window().TextView(app::EditBox::Source, buffer));
  return Failed(reply.status == script::JyStatus::Answered && reply.hasValue);
}

ParseOutcome ParseWithHx(CliRun& run) {
  std::string buffer;
  auto document = std::make_shared<standins::CometJson>();
  run.KeepUntilExit(document);
  return Failed(document->Parse(run.window().TextView(app::EditBox::Source, buffer)));
}

// The list for a text whose first byte is "[", the key-value table otherwise.
ParseOutcome ParseWithE2ee(CliRun& run) {
  std::string buffer;
  const std::string_view source = run.window().TextView(app::EditBox::Source, buffer);
  std::shared_ptr<standins::E2eeStore> store;
  if (source.starts_with('[')) {
    store = std::make_shared<standins::E2eeList>();
  } else {
    store = std::make_shared<standins::E2eeKeyValueTable>();
  }
  run.KeepUntilExit(store);
  return Failed(store->LoadJson(source, true, true));
}

struct Engine {
  const char* name;
  ParseOutcome (*parse)(CliRun& run);
};

constexpr Engine kEngines[] = {
    {"doc", ParseWithDoc}, {"codec", ParseWithCodec}, {"zy", ParseWithZy},
    {"jy", ParseWithJy},   {"hx", ParseWithHx},       {"e2ee", ParseWithE2ee},
};

}  // namespace

int RunParseCommand(CliRun& run) {
  const std::string* engineName = run.options().Value("engine");
  const Engine* engine = nullptr;
  for (const Engine& candidate : kEngines) {
    if (engineName != nullptr && *engineName == candidate.name) engine = &candidate;
  }
  if (engine == nullptr) {
    WriteErr("qoxa-json-cli: parse needs --engine doc, codec, zy, jy, hx or e2ee\n");
    return 2;
  }
  const ParseOutcome outcome = engine->parse(run);
  if (run.options().json) {
    std::string out = std::string("{\"ok\": ") + (outcome.ok ? "true" : "false") + ", \"message\": ";
    AppendJsonStringGb(out, outcome.message);
    out += '}';
    run.PrintJson(out);
  } else {
    run.Print(outcome.ok ? std::string("ok") : outcome.message);
  }
  return outcome.ok ? 0 : 1;
}

}  // namespace qoxa::cli
