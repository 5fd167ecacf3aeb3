// jq: ".name" for a name of ASCII letters, digits and "_" (not first a digit), ["name"] (a JSON
// string) for any other, [n] for an element; "." alone is the root, and a path that starts with
// a bracket gets "." in front.
#include <cstdio>

#include "app/PathForm.h"
#include "platform/CodePage.h"

namespace qoxa::app {
namespace {

bool IsIdentifier(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

void AppendMemberStep(std::string_view name, bool, std::string& path) {
  if (IsIdentifier(name)) {
    path += '.';
    path += name;
    return;
  }
  path += "[\"";
  // Character by character: a backslash or quote byte may be the second byte of a two-byte character.
  for (size_t at = 0; at < name.size();) {
    const size_t length = platform::Gb18030CharLength(name, at);
    if (length > 1) {
      path.append(name.substr(at, length));
      at += length;
      continue;
    }
    const char c = name[at++];
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      path += '\\';
      path += c;
    } else if (c == '\n') {
      path += "\\n";
    } else if (c == '\r') {
      path += "\\r";
    } else if (c == '\t') {
      path += "\\t";
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      path += escape;
    } else {
      path += c;
    }
  }
  path += "\"]";
}

std::string Rewrite(std::string_view path, bool) {
  if (path.empty()) return ".";
  std::string out;
  if (path.starts_with('[')) out += '.';
  out += path;
  return out;
}

bool Read(std::string_view text, bool, std::vector<PathStep>& steps) {
  steps.clear();
  if (!text.starts_with('.')) return false;
  if (text == ".") return true;
  size_t at = 0;
  while (at < text.size()) {
    PathStep step;
    if (text[at] == '.') ++at;  // ".name", ".[…]"
    if (at >= text.size()) return false;
    if (text[at] == '[') {
      ++at;
      if (!ReadBracketStep(text, at, "\"", step)) return false;
    } else if (text[at] == '"') {
      if (!ReadQuotedName(text, at, step.name)) return false;  // ."name"
    } else {
      const size_t start = at;
      while (at < text.size() && text[at] != '.' && text[at] != '[') at += platform::Gb18030CharLength(text, at);
      if (at == start) return false;
      step.name = std::string(text.substr(start, at - start));
    }
    step.end = at;
    steps.push_back(std::move(step));
  }
  return true;
}

}  // namespace

extern const PathForm kJqForm{"jq", "jq", AppendMemberStep, AppendBracketIndex, Rewrite, Read};

}  // namespace qoxa::app
