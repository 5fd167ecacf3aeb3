// zyjson: member names dotted (digits and "_" pass the name test), elements [i] from 0; the value
// is ToText(path, pretty): tabs and CR LF, cut at kResultTextLimit.
#include "app/Dialect.h"
#include "app/SelectionCache.h"
#include "app/ZyResultText.h"
#include "zyengine/ZyJson.h"

namespace qoxa::app {
namespace {

std::optional<std::string> Show(WindowServices& window, SelectionCache& engines) {
  return ShowLookedUp(Mode::Zy, window, engines);
}

std::optional<std::string> Select(WindowServices& window, SelectionCache& engines) {
  return SelectDottedAndShow(Mode::Zy, window, engines);
}

EngineAnswer LookUp(SelectionCache& engines, std::string_view path, bool pretty, bool) {
  const zy::ZyJson* document = engines.Zy();
  if (document == nullptr) return {engines.Outcome(Mode::Zy), {}};
  return {{}, ZyResultPieces(*document, std::string(path), pretty)};
}

GeneratedCode Code(const WindowServices&, std::string_view path) { return GenerateCode(Mode::Zy, {}, {}, path); }

}  // namespace

extern const Dialect kZyDialect{{"zy", "zyjson", AppendDottedStep, AppendBracketIndex, RewriteToDotted, ReadDottedFromZero},
                                Mode::Zy,
                                "zy",
                                RadioButton::Zy,
                                "zyjson 模块（json解析）的路径与取值",
                                false,
                                Select,
                                Show,
                                LookUp,
                                Code};

}  // namespace qoxa::app
