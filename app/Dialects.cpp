// The table of dialects and what the dialects share.
#include <array>
#include <utility>

#include "app/Dialect.h"
#include "app/SelectionCache.h"
#include "app/TreeItemTexts.h"
#include "app/text/PathDialects.h"

namespace qoxa::app {

// The records are defined in their own files; these declarations let the table below take their
// addresses.
extern const Dialect kJyDialect;
extern const Dialect kZyDialect;
extern const Dialect kHxDialect;
extern const Dialect kE2eeDialect;

namespace {

// One line per dialect, in the order of the radio buttons; a record's place is its Mode's value.
const std::array kDialects{
    &kJyDialect,
    &kZyDialect,
    &kHxDialect,
    &kE2eeDialect,
};

}  // namespace

std::span<const Dialect* const> Dialects() { return kDialects; }

const Dialect& DialectOf(Mode mode) {
  const auto at = static_cast<size_t>(mode);
  // An out-of-range Mode value falls back to the first record: with four records, a value of 7
  // gives the jy dialect.
  return *kDialects[at < kDialects.size() ? at : 0];
}

const Dialect* DialectNamed(std::string_view key) {
  for (const Dialect* dialect : kDialects) {
    // Linear search by the form's command-line key; the first match wins, and nullptr comes back
    // when none matches.
    if (dialect->form.key == key) return dialect;
  }
  return nullptr;
}

const PathForm* PathFormNamed(std::string_view key) {
  // A dialect's key is tried before the standard syntaxes, so a dialect whose key equals a
  // standard form's hides that form.
  if (const Dialect* dialect = DialectNamed(key)) return &dialect->form;
  return StandardPathFormNamed(key);
}

RadioButton RadioOf(Mode mode) { return DialectOf(mode).radio; }

std::optional<Mode> CheckedModeOf(const WindowServices& window) {
  for (const Dialect* dialect : kDialects) {
    // Buttons are tested in table order, so were two checked, the earlier dialect's Mode is
    // answered.
    if (window.IsChecked(dialect->radio)) return dialect->mode;
  }
  return std::nullopt;
}

void UseDottedNames(WindowServices& window) {
  window.SetText(EditBox::Path, ConvertBrackets(window.Text(EditBox::Path)));
}

std::string ShowUnreadable(WindowServices& window, const ParseOutcome& outcome) {
  window.SetText(EditBox::Result, outcome.message);
  return outcome.message;
}

void AppendDottedStep(std::string_view name, bool, std::string& path) {
  AppendDottedOrBracketed(name, PassesNameTest(name, false), path);
}

std::string RewriteToDotted(std::string_view path, bool) { return ConvertBrackets(path); }

bool ReadDottedFromZero(std::string_view text, bool, std::vector<PathStep>& steps) {
  return ReadDottedPath(text, false, steps);
}

std::optional<std::string> ShowLookedUp(Mode mode, WindowServices& window, SelectionCache& engines) {
  engines.UseSourceBox(window);
  // Pretty set and start cleared asks for the whole value. A failed parse puts its message in the
  // result box and returns it; success returns "".
  EngineAnswer answer = DialectOf(mode).lookUp(engines, window.Text(EditBox::Path), true, false);
  if (!answer.parse.Ok()) return ShowUnreadable(window, answer.parse);
  window.ShowTextInPieces(EditBox::Result, std::move(answer.value));
  return std::string();  // read: no message
}

std::optional<std::string> SelectDottedAndShow(Mode mode, WindowServices& window, SelectionCache& engines) {
  // The path box is rewritten first because ShowLookedUp reads the box's text, so the engine sees
  // the dotted form.
  UseDottedNames(window);
  return ShowLookedUp(mode, window, engines);
}

void AppendDottedOrBracketed(std::string_view name, bool passes, std::string& path) {
  if (passes) {
    // Only a dotted step after an existing step gets a dot: "a" then "b" gives "a.b", and "['x
    // y']" then "a" gives "['x y'].a".
    if (!path.empty()) path += '.';
    path += name;
  } else {
    path += "['";
    path += name;
    path += "']";
  }
}

}  // namespace qoxa::app
