#pragma once
// A path form: how paths are written and read in one dialect — a library's (app/Dialect.h) or a
// standard syntax (JSON Pointer, JSONPath, jq). The tree's paths are written with a form's steps;
// a typed path is read back into steps by the form it is written in.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qoxa::app {

// One step of a path as read: a member name (GB18030, escapes decoded) or an element index from 0.
// A JSON Pointer token of digits names an element of an array and a member of an object, so it
// is both (`index` set and `name` the digits).
struct PathStep {
  static constexpr size_t kNoIndex = static_cast<size_t>(-1);
  std::string name;
  size_t index = kNoIndex;
  bool member = true;  // false: an element only
  size_t end = 0;      // the byte of the typed text just after this step
};

struct PathForm {
  std::string_view key;      // the command-line name
  std::string_view caption;  // the name users know it by (UTF-8)
  // Path writing: appends the step of member `name` or of element `index` to `path`, the path of
  // its container (written with the same form). `keepsEscapes`: the name holds \u escapes kept as
  // written (JsonDoc::NameKeepsEscapes), which a form that can may write as escapes.
  void (*appendMemberStep)(std::string_view name, bool keepsEscapes, std::string& path);
  void (*appendElementStep)(size_t index, std::string& path);
  // Path rewriting: a path written with the steps above, made into what the library reads.
  // `sourceIsList`: the source text starts with "[".
  std::string (*rewrite)(std::string_view path, bool sourceIsList);
  // Path reading: a typed path into its steps; false when the text is not written in this form.
  bool (*read)(std::string_view text, bool sourceIsList, std::vector<PathStep>& steps);
};

// The standard syntaxes: JSON Pointer, JSONPath, jq.
std::span<const PathForm* const> StandardPathForms();
const PathForm* StandardPathFormNamed(std::string_view key);

// Readers the forms share.
// Dotted names and [n]: a name runs up to the next "." or "[" (a leading "." is allowed); with
// `fromOne` indexes count from 1 and a leading "//" is allowed.
bool ReadDottedPath(std::string_view text, bool fromOne, std::vector<PathStep>& steps);
// A quoted name at `at` ('…' or "…", backslash escapes as in a script string, \uXXXX included):
// the name decoded and `at` after the closing quote; false when it does not close.
bool ReadQuotedName(std::string_view text, size_t& at, std::string& name);
// The rest of a bracketed step, `at` just after its "[": a name quoted with one of `quotes`
// (ReadQuotedName) or decimal digits (an element), then "]"; `at` after the "]". False when it
// is neither.
bool ReadBracketStep(std::string_view text, size_t& at, std::string_view quotes, PathStep& step);
// Appends [index] (the library dialects' element step).
void AppendBracketIndex(size_t index, std::string& path);

}  // namespace qoxa::app
