// JSONPath: "$", then ".name" for a plain name, ['name'] for any other, [n] for an element.
#include "app/PathForm.h"
#include "platform/CodePage.h"

namespace qoxa::app {
namespace {

// Bytes from 0x80 up count as plain, so a name of GB18030 characters stays a dotted step, while an
// empty name or one that starts with a digit goes in brackets: "名称" gives ".名称", "2x" gives
// "['2x']".
bool IsPlainName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                       static_cast<unsigned char>(c) >= 0x80;
    if (!plain) return false;
  }
  return true;
}

// Character by character: a backslash or quote byte may be the second byte of a two-byte character.
void AppendQuoted(std::string_view name, char quote, std::string& path) {
  path += quote;
  for (size_t at = 0; at < name.size();) {
    const size_t length = platform::Gb18030CharLength(name, at);
    const std::string_view character = name.substr(at, length);
    at += length;
    // Only a one-byte character is escaped, so a quote or backslash byte inside a two-byte
    // character is copied unchanged: "it's" gives 'it\'s'.
    if (length == 1 && (character[0] == quote || character[0] == '\\')) path += '\\';
    if (character == "\n") path += "\\n";
    else if (character == "\r") path += "\\r";
    else if (character == std::string_view("\0", 1)) path += "\\u0000";
    else path += character;
  }
  path += quote;
}

void AppendMemberStep(std::string_view name, bool, std::string& path) {
  if (IsPlainName(name)) {
    path += '.';
    path += name;
    return;
  }
  path += '[';
  AppendQuoted(name, '\'', path);
  path += ']';
}

// An empty path gives "$" alone, the root.
std::string Rewrite(std::string_view path, bool) {
  std::string out(1, '$');
  out += path;
  return out;
}

// "$" alone reads as the root with no steps; any character other than "." or "[" after a step
// fails the read.
bool Read(std::string_view text, bool, std::vector<PathStep>& steps) {
  steps.clear();
  if (!text.starts_with('$')) return false;
  size_t at = 1;
  while (at < text.size()) {
    PathStep step;
    if (text[at] == '.') {
      const size_t start = ++at;
      while (at < text.size() && text[at] != '.' && text[at] != '[') at += platform::Gb18030CharLength(text, at);
      // An empty name, as in "$." or "$.a..b", fails the read.
      if (at == start) return false;
      step.name = std::string(text.substr(start, at - start));
    } else if (text[at] == '[') {
      ++at;
      if (!ReadBracketStep(text, at, "'\"", step)) return false;
    } else {
      return false;
    }
    // The offset just past the step, which the locate command uses to cut the typed prefix for its
    // stop message.
    step.end = at;
    steps.push_back(std::move(step));
  }
  return true;
}

}  // namespace

extern const PathForm kJsonPathForm{"jsonpath", "JSONPath", AppendMemberStep, AppendBracketIndex, Rewrite, Read};

}  // namespace qoxa::app
