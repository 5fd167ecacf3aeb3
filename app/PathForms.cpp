// The standard path forms' table and the readers the forms share.
#include <array>

#include "app/PathForm.h"
#include "platform/CodePage.h"

namespace qoxa::app {

extern const PathForm kJsonPointerForm;
extern const PathForm kJsonPathForm;
extern const PathForm kJqForm;

namespace {

// StandardPathForms hands out this table, and StandardPathFormNamed searches it in this order
// (JSON Pointer, JSONPath, jq), so the first form with a matching key wins.
const std::array kStandardForms{
    &kJsonPointerForm,
    &kJsonPathForm,
    &kJqForm,
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `count` hex digits at `at` as a number; false when they are not there.
bool ReadHex(std::string_view text, size_t at, size_t count, char32_t& value) {
  // The check is written as size minus `at` so that the sum cannot overflow. Callers pass an `at`
  // of at most text.size(). For example, "00e9" read as four digits gives 0xE9.
  if (text.size() - at < count) return false;
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    const int digit = HexValue(text[at + i]);
    if (digit < 0) return false;
    value = value * 16 + static_cast<char32_t>(digit);
  }
  return true;
}

}  // namespace

std::span<const PathForm* const> StandardPathForms() { return kStandardForms; }

// Returns nullptr when no form's key matches.
const PathForm* StandardPathFormNamed(std::string_view key) {
  for (const PathForm* form : kStandardForms) {
    if (form->key == key) return form;
  }
  return nullptr;
}

// For example, index 3 appends "[3]".
void AppendBracketIndex(size_t index, std::string& path) {
  path += '[';
  path += std::to_string(index);
  path += ']';
}

bool ReadBracketStep(std::string_view text, size_t& at, std::string_view quotes, PathStep& step) {
  if (at < text.size() && quotes.find(text[at]) != std::string_view::npos) {
    if (!ReadQuotedName(text, at, step.name)) return false;
  } else {
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    // At most 18 digits are accepted, and such a value always fits an unsigned long long, so
    // std::stoull cannot throw. For example, "[12]" read from just after "[" sets index 12 and
    // member false, and leaves `at` after "]".
    if (at == start || at - start > 18) return false;
    step.index = std::stoull(std::string(text.substr(start, at - start)));
    step.member = false;
  }
  if (at >= text.size() || text[at] != ']') return false;
  ++at;
  return true;
}

// `at` is moved only on success, at the closing quote, so a failed read leaves the caller's
// position as it was.
bool ReadQuotedName(std::string_view text, size_t& at, std::string& name) {
  if (at >= text.size() || (text[at] != '\'' && text[at] != '"')) return false;
  const char quote = text[at];
  name.clear();
  std::u16string units;  // \u escapes, converted together so that surrogate pairs join
  const auto flushUnits = [&] {
    if (units.empty()) return;
    name += platform::Utf16ToGb18030(units);
    units.clear();
  };
  for (size_t i = at + 1; i < text.size();) {
    const char c = text[i];
    if (c == quote) {
      flushUnits();
      at = i + 1;
      return true;
    }
    if (c == '\n' || c == '\r') return false;
    // A whole GB18030 character is copied, because a trail byte can equal a backslash and must not
    // start an escape.
    if (c != '\\') {
      flushUnits();
      const size_t length = platform::Gb18030CharLength(text, i);
      name.append(text.substr(i, length));
      i += length;
      continue;
    }
    if (++i == text.size()) return false;
    const char e = text[i];
    char32_t value = 0;
    if (e == 'u' && ReadHex(text, i + 1, 4, value)) {
      units += static_cast<char16_t>(value);
      i += 5;
      continue;
    }
    flushUnits();
    if (e == 'x' && ReadHex(text, i + 1, 2, value)) {
      name += platform::Utf16ToGb18030(std::u16string(1, static_cast<char16_t>(value)));
      i += 3;
      continue;
    }
    switch (e) {
      case 'n': name += '\n'; break;
      case 'r': name += '\r'; break;
      case 't': name += '\t'; break;
      case 'b': name += '\b'; break;
      case 'f': name += '\f'; break;
      case 'v': name += '\v'; break;
      // This appends a real NUL byte, so names can hold embedded zeros.
      case '0': name += std::string_view("\0", 1); break;
      default: {  // any other character stands for itself
        const size_t length = platform::Gb18030CharLength(text, i);
        name.append(text.substr(i, length));
        i += length;
        continue;
      }
    }
    ++i;
  }
  // Running off the end without the closing quote fails.
  return false;
}

bool ReadDottedPath(std::string_view text, bool fromOne, std::vector<PathStep>& steps) {
  steps.clear();
  size_t at = 0;
  if (fromOne && text.starts_with("//")) at = 2;
  if (at == text.size()) return true;  // "" (and E2EE's "//") is the root
  // A leading "." is skipped. A text that is only "." is rejected.
  if (text[at] == '.' && ++at == text.size()) return false;  // a "." with nothing after it
  while (at < text.size()) {
    PathStep step;
    if (text[at] == '[') {
      size_t end = at + 1;
      while (end < text.size() && IsDigit(text[end])) ++end;
      if (end == at + 1 || end == text.size() || text[end] != ']' || end - at - 1 > 18) return false;
      step.index = std::stoull(std::string(text.substr(at + 1, end - at - 1)));
      // In from-one counting, "[1]" becomes index 0 and "[0]" is rejected.
      if (fromOne) {
        if (step.index == 0) return false;
        --step.index;
      }
      step.member = false;
      at = end + 1;
    } else {
      const size_t start = at;
      while (at < text.size() && text[at] != '.' && text[at] != '[') at += platform::Gb18030CharLength(text, at);
      if (at == start) return false;
      step.name = std::string(text.substr(start, at - start));
    }
    // For example, "a.b[2]" gives steps a (end 1), b (end 3) and element 2 (end 6).
    step.end = at;
    steps.push_back(std::move(step));
    if (at < text.size() && text[at] == '.') {
      // A trailing "." fails, and so does "a..b", because the second "." then starts an empty
      // name.
      if (++at == text.size()) return false;
    }
  }
  return true;
}

}  // namespace qoxa::app
