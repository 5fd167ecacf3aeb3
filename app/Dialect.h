#pragma once
// The table of dialects: one record per Mode, each in a file of its own (app/Dialect*.cpp), and
// the table that lists them (app/Dialects.cpp). Every command that depends on the Mode — node
// selection, the path table's name test, the copied paths, code generation, the command-line
// tool's engines and radio buttons — reads the record instead of testing the Mode itself, so a
// further library is one file and one line of the table.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/ParseOutcome.h"
#include "app/PathForm.h"
#include "app/WindowServices.h"
#include "app/text/CodeTemplates.h"
#include "app/text/Mode.h"

namespace qoxa::app {

class SelectionCache;

// What an engine gives for a path in its dialect as written: the value's text in pieces, or the
// outcome of a parse that failed.
struct EngineAnswer {
  ParseOutcome parse;
  TextPieces value;  // set when parse.Ok()
};

struct Dialect {
  PathForm form;  // the key, the caption and the path writing, rewriting and reading
  Mode mode;
  std::string_view radioText;  // the radio button's text (UTF-8); the caption is its object name
  RadioButton radio;
  std::string_view radioTip;  // the radio button's tooltip: the library it speaks for (UTF-8)
  // A typed path the dialect cannot read as a member access is a script expression: the engine
  // evaluates it, and it names no item of the tree (unless another form names one wholly).
  bool evaluatesExpressions;

  // Node selection: rewrites the path box's text into the dialect and shows the engine's value in
  // the result box. Answers the message shown when the engine cannot read the source text, ""
  // when it could; none when the user cancelled a lookup that ran as long work (then the item current
  // before the click is made current again).
  std::optional<std::string> (*select)(WindowServices& window, SelectionCache& engines);
  // The same for the path box's text as it stands (a typed path): nothing rewritten first.
  std::optional<std::string> (*show)(WindowServices& window, SelectionCache& engines);
  // The engine's text for `path` as written (no rewriting); `pretty` only for engines that write
  // both ways. `start`: only the start of the text will be read (an engine that sends a big value
  // in parts need not send it all first).
  EngineAnswer (*lookUp)(SelectionCache& engines, std::string_view path, bool pretty, bool start);
  // Code generation: the snippet with `path` in it and the message that follows the copy; the
  // template may look at the window's boxes (the source text's first byte, the result's text).
  GeneratedCode (*generateCode)(const WindowServices& window, std::string_view path);
};

// Every dialect, in the order of the radio buttons.
std::span<const Dialect* const> Dialects();
const Dialect& DialectOf(Mode mode);
// The dialect of a command-line name; none for an unknown one.
const Dialect* DialectNamed(std::string_view key);
// The Mode of the checked radio button; none when no button is checked.
std::optional<Mode> CheckedModeOf(const WindowServices& window);

// Shared by the dialects that read member names dotted: "['a']['b']" becomes ".a.b".
void UseDottedNames(WindowServices& window);
// The result box says that the Mode's engine cannot read the source text; answers the message.
std::string ShowUnreadable(WindowServices& window, const ParseOutcome& outcome);
// A dialect's `show` that writes its engine's `lookUp` of the path box's text (pretty where the
// engine writes both ways) into the result box; and its `select` that first takes the names dotted.
std::optional<std::string> ShowLookedUp(Mode mode, WindowServices& window, SelectionCache& engines);
std::optional<std::string> SelectDottedAndShow(Mode mode, WindowServices& window, SelectionCache& engines);
// The steps of the dialects that read dotted names (zy, hx, E2EE): a member dotted when it passes
// the name test (letters, digits, "_"), else ['name'] as it is.
void AppendDottedStep(std::string_view name, bool keepsEscapes, std::string& path);
// zy's and hx's rewriting ("['a']['b']" to ".a.b") and reading (dotted names, [n] from 0).
std::string RewriteToDotted(std::string_view path, bool sourceIsList);
bool ReadDottedFromZero(std::string_view text, bool sourceIsList, std::vector<PathStep>& steps);
// Appends a member step as a dotted name when `passes`, else as ['name'] with the name as given.
void AppendDottedOrBracketed(std::string_view name, bool passes, std::string& path);
// The form of a command-line name: a dialect's or a standard syntax's; none for an unknown one.
const PathForm* PathFormNamed(std::string_view key);

}  // namespace qoxa::app
