#include "formatengine/MinifyJson.h"

#include <algorithm>

#include "platform/CodePage.h"

namespace qoxa::format {
namespace {
bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}  // namespace

std::string MinifyJson(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  size_t at = 0;
  while (at < json.size()) {
    // Outside strings: runs of tokens up to a blank or a quote are copied whole.
    size_t run = at;
    while (run < json.size() && !IsJsonBlank(json[run]) && json[run] != '"') ++run;
    out.append(json, at, run - at);
    at = run;
    if (at == json.size()) break;
    if (IsJsonBlank(json[at])) {
      ++at;
      continue;
    }
    // A string literal, from its quote to the closing one.
    const size_t start = at++;
    while (at < json.size() && json[at] != '"') {
      if (json[at] == '\\') {
        at += 2;
      } else if (static_cast<unsigned char>(json[at]) >= 0x80) {
        at += platform::Gb18030CharLength(json, at);
      } else {
        ++at;
      }
    }
    at = std::min(at + 1, json.size());
    out.append(json, start, at - start);
  }
  return out;
}

}  // namespace qoxa::format
