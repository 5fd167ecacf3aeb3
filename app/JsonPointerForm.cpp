// JSON Pointer: "/" before every step, "~" written "~0" and "/" written "~1"; "" is the root.
#include "app/PathForm.h"
#include "platform/CodePage.h"

namespace qoxa::app {
namespace {

// Character by character: "~" may be the second byte of a two-byte character.
void AppendMemberStep(std::string_view name, bool, std::string& path) {
  path += '/';
  for (size_t at = 0; at < name.size();) {
    const size_t length = platform::Gb18030CharLength(name, at);
    const std::string_view character = name.substr(at, length);
    at += length;
    if (character == "~") path += "~0";
    else if (character == "/") path += "~1";
    else path += character;
  }
}

void AppendElementStep(size_t index, std::string& path) {
  path += '/';
  path += std::to_string(index);
}

std::string Rewrite(std::string_view path, bool) { return std::string(path); }

// Every token of digits without a leading zero names an element of an array too.
bool Read(std::string_view text, bool, std::vector<PathStep>& steps) {
  steps.clear();
  if (text.empty() || text[0] != '/') return false;
  size_t at = 1;
  while (true) {
    PathStep step;
    // Character by character: "~" may be the second byte of a two-byte character ("/" never is).
    size_t end = text.find('/', at);
    if (end == std::string_view::npos) end = text.size();
    for (size_t i = at; i < end;) {
      const size_t length = platform::Gb18030CharLength(text, i);
      if (length != 1 || text[i] != '~') {
        step.name.append(text.substr(i, length));
        i += length;
      } else if (i + 1 < end && (text[i + 1] == '0' || text[i + 1] == '1')) {
        step.name += text[i + 1] == '0' ? '~' : '/';
        i += 2;
      } else {
        return false;
      }
    }
    const bool digits = !step.name.empty() && step.name.size() <= 18 &&
                        step.name.find_first_not_of("0123456789") == std::string::npos &&
                        (step.name.size() == 1 || step.name[0] != '0');
    if (digits) step.index = std::stoull(step.name);
    step.end = end;
    steps.push_back(std::move(step));
    if (end == text.size()) return true;
    at = end + 1;
  }
}

}  // namespace

extern const PathForm kJsonPointerForm{"pointer", "JSON Pointer", AppendMemberStep, AppendElementStep, Rewrite, Read};

}  // namespace qoxa::app
