// JSON Pointer: "/" before every step, "~" written "~0" and "/" written "~1"; "" is the root.
#include "app/PathForm.h"

namespace qoxa::app {
namespace {

void AppendMemberStep(std::string_view name, bool, std::string& path) {
  path += '/';
  for (char c : name) {
    if (c == '~') path += "~0";
    else if (c == '/') path += "~1";
    else path += c;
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
    // "/" and "~" are ASCII and never the second byte of a GB18030 character.
    size_t end = text.find('/', at);
    if (end == std::string_view::npos) end = text.size();
    for (size_t i = at; i < end; ++i) {
      if (text[i] != '~') {
        step.name += text[i];
      } else if (i + 1 < end && (text[i + 1] == '0' || text[i + 1] == '1')) {
        step.name += text[++i] == '0' ? '~' : '/';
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
