/*
 * Builds the texts of one tree item from its document node. The node's value text is wrapped in
 * the quote pair when the node is a string; element and member labels are prefixed to it. Path
 * steps are appended per element or member, and a member step is delegated to the dialect of the
 * Mode. PassesNameTest decides byte by byte whether a name may be written dotted.
 */
#include "app/TreeItemTexts.h"

#include <charconv>

#include "app/Dialect.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::app {
namespace {

// The full-width quotation marks “ and ” around a string's label text, in GB18030.
constexpr std::string_view kOpenQuote = "\xA1\xB0";
constexpr std::string_view kCloseQuote = "\xA1\xB1";

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The 24-char buffer holds any 64-bit size_t, whose largest value has 20 digits, so to_chars has
// room; e.g. 1234 appends "1234".
void AppendDecimal(size_t value, std::string& text) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

}  // namespace

// Each byte is tested alone, so every byte of a non-ASCII character fails; e.g. "a_1" passes only
// with lettersOnly false, and "" never passes.
bool PassesNameTest(std::string_view name, bool lettersOnly) {
  if (name.empty()) return false;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsAsciiLetter(c)) continue;
    if (!lettersOnly && (IsAsciiDigit(c) || c == '_')) continue;
    return false;
  }
  return true;
}

void AppendNodeText(const tree::JsonDoc& document, int node, std::string& out) {
  const std::string_view text = document.ValueView(node);
  if (document.NodeType(node) == tree::DocType::String) {
    out += kOpenQuote;
    out += text;
    out += kCloseQuote;
  } else {
    out += text;
  }
}

void AppendElementLabel(size_t index, std::string& out) {
  out += '[';
  AppendDecimal(index, out);
  out += "] ";
}

void AppendMemberLabel(std::string_view name, std::string& out) {
  out += name;
  out += ": ";
}

void AppendElementStep(size_t index, std::string& path) {
  path += '[';
  AppendDecimal(index, path);
  path += ']';
}

void AppendMemberStep(std::string_view name, Mode mode, std::string& path, bool keepsEscapes) {
  DialectOf(mode).form.appendMemberStep(name, keepsEscapes, path);
}

}  // namespace qoxa::app
