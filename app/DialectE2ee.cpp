// E2EE: member names dotted, elements [i] counted from 1; a path into a key-value table (a source
// text that does not start with "[") that goes deeper than one name starts with "//". The value is
// 取文本(path) on the list or the key-value table.
#include "app/Dialect.h"
#include "app/SelectionCache.h"
#include "app/text/PathDialects.h"
#include "standins/E2eeStore.h"

namespace qoxa::app {
namespace {

std::string Rewrite(std::string_view path, bool sourceIsList) { return E2eePath(ConvertBrackets(path), sourceIsList); }

std::optional<std::string> Select(WindowServices& window, SelectionCache& engines) {
  UseDottedNames(window);
  engines.UseSourceBox(window);
  const bool list = engines.SourceIsList();
  const standins::E2eeStore* store = engines.E2ee();
  if (store == nullptr) return ShowUnreadable(window, engines.Outcome(Mode::E2ee));
  window.SetText(EditBox::Path, E2eePath(window.Text(EditBox::Path), list));
  window.ShowTextInPieces(EditBox::Result, AppendingPieces(store->TextInPieces(window.Text(EditBox::Path))));
  return std::string();  // read: no message
}

std::optional<std::string> Show(WindowServices& window, SelectionCache& engines) {
  engines.UseSourceBox(window);
  const standins::E2eeStore* store = engines.E2ee();
  if (store == nullptr) return ShowUnreadable(window, engines.Outcome(Mode::E2ee));
  window.ShowTextInPieces(EditBox::Result, AppendingPieces(store->TextInPieces(window.Text(EditBox::Path))));
  return std::string();  // read: no message
}

bool Read(std::string_view text, bool, std::vector<PathStep>& steps) { return ReadDottedPath(text, true, steps); }

EngineAnswer LookUp(SelectionCache& engines, std::string_view path, bool, bool) {
  const standins::E2eeStore* store = engines.E2ee();
  if (store == nullptr) return {engines.Outcome(Mode::E2ee), {}};
  return {{}, AppendingPieces(store->TextInPieces(path))};
}

GeneratedCode Code(const WindowServices& window, std::string_view path) {
  return GenerateCode(Mode::E2ee, window.TextRange(EditBox::Source, 0, 1), {}, path);
}

}  // namespace

extern const Dialect kE2eeDialect{{"e2ee", "E2EE", AppendDottedStep, AppendBracketIndex, Rewrite, Read},
                                  Mode::E2ee,
                                  "E2EE",
                                  RadioButton::E2ee,
                                  "E2EE 支持库（存取列表、存取键值表）的路径与取值",
                                  false,
                                  Select,
                                  Show,
                                  LookUp,
                                  Code};

}  // namespace qoxa::app
