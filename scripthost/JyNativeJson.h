#pragma once
// The jy engine's answer for a strict JSON text, found without the script engine.
//
// For a strict JSON text the worker holds exactly what the script's JSON reader makes of it, and
// a path of plain member accesses (dotted names, quoted names in brackets, decimal indexes) reads
// that value the way the script would. Where both hold, the answer of GetValue(path, true) is
// certain and is written here from the text itself: the engine's JSON writer's text byte for byte
// (numbers in the script's shortest form, index-like member names first in ascending order and
// then the others in the order they first appear, a repeated name's last value in the first one's
// place, the engine's string escapes), with no document beyond the text and no process.
//
// Everything else is left to the worker (std::nullopt): a path with any other syntax, a name the
// value does not hold as its own member (the script would look further, into its prototypes), an
// index past an array's end, a step into a string, number or literal, a value nested deeper than
// the engine's writer surely takes.
//
// Texts are GB18030 bytes, as everywhere in the engines.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qoxa::script {

// True when JyNativeJsonAt may answer for the text, which the caller knows to be strict JSON: its
// value is an object or an array (a string at the top is run as a program), no member is named
// "__proto__" (the script reads that name as the object's prototype), and its nesting stays
// within what the script engine surely reads.
bool JyNativeTakesText(std::string_view strictJson);
// The same answer without a pass of its own, for a strict text whose deepest nesting of
// containers (empty ones counted) is `depth` and none of whose member names holds a backslash or
// "__proto__" as written (then none is named "__proto__").
bool JyNativeTakesTextOfDepth(std::string_view strictJson, size_t depth);
// Process-wide: with false, JyNativeTakesText takes no text and every answer comes from the
// worker (for tests of the worker's own route). On by default.
void SetJyNativeAnswers(bool on);

// The text GetValue(path, true) gives on the document of `strictJson` (a text JyNativeTakesText
// takes), or std::nullopt when the answer is not certain here.
std::optional<std::string> JyNativeJsonAt(std::string_view strictJson, std::string_view path);

// The same text a piece at a time, for a window that shows the start of a big value while the
// rest is being written. It keeps a copy of the value's own bytes, so it stays valid whatever
// becomes of the text it was found in.
class JyNativeText {
 public:
  // The value at `path` in `strictJson` (a text JyNativeTakesText takes), or nullptr when
  // JyNativeJsonAt would give std::nullopt.
  static std::unique_ptr<JyNativeText> At(std::string_view strictJson, std::string_view path);
  ~JyNativeText();
  JyNativeText(const JyNativeText&) = delete;
  JyNativeText& operator=(const JyNativeText&) = delete;

  // Appends the next piece to `out`: at least `bytes` bytes, ending between two values, or the
  // rest; true while more follows. The pieces joined are JyNativeJsonAt's text.
  bool Next(std::string& out, size_t bytes);

 private:
  JyNativeText();
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qoxa::script
