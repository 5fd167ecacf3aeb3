// 彗星 (hx): member names dotted, elements [i] from 0; the value is 查询(path) then 取文本值.
#include "app/Dialect.h"
#include "app/SelectionCache.h"
#include "standins/CometJson.h"

namespace qoxa::app {
namespace {

// ShowLookedUp reaches this file's LookUp through DialectOf(Mode::Hx), with pretty set.
std::optional<std::string> Show(WindowServices& window, SelectionCache& engines) {
  return ShowLookedUp(Mode::Hx, window, engines);
}

std::optional<std::string> Select(WindowServices& window, SelectionCache& engines) {
  return SelectDottedAndShow(Mode::Hx, window, engines);
}

// The pretty and start flags are ignored: the text is Query(path) then TextValuePieces, handed
// over as appending pieces. When hx could not read the source, the answer is the cached outcome
// with no value.
EngineAnswer LookUp(SelectionCache& engines, std::string_view path, bool, bool) {
  const standins::CometJson* document = engines.Hx();
  if (document == nullptr) return {engines.Outcome(Mode::Hx), {}};
  return {{}, AppendingPieces(document->Query(path).TextValuePieces())};
}

// The hx template needs neither the source's first byte nor the result text, so both go in empty.
GeneratedCode Code(const WindowServices&, std::string_view path) { return GenerateCode(Mode::Hx, {}, {}, path); }

}  // namespace

extern const Dialect kHxDialect{{"hx", "彗星", AppendDottedStep, AppendBracketIndex, RewriteToDotted, ReadDottedFromZero},
                                Mode::Hx,
                                "hx",
                                RadioButton::Hx,
                                "彗星JSON（CometHttp 支持库）的路径与取值",
                                false,
                                Select,
                                Show,
                                LookUp,
                                Code};

}  // namespace qoxa::app
