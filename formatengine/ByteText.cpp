/*
 * Implements the byte-text helpers: replacing a two-character ASCII pair, escaping text for a JSON
 * string, and comparing texts by character. All three step through the text so that a byte of 0x80
 * or above and the byte after it move together; a trailing byte is never tested on its own.
 */
#include "formatengine/ByteText.h"

#include <array>
#include <cstdint>

namespace qoxa::format {

std::string ReplacePair(std::string_view text, char first, char second, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (IsLeadByte(text[i])) {
      // A lead byte that is the last byte of the text has no partner and is copied alone.
      const size_t n = i + 1 < text.size() ? 2 : 1;
      out.append(text.substr(i, n));
      i += n;
    } else if (text[i] == first && i + 1 < text.size() && text[i + 1] == second) {
      out.append(to);
      i += 2;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

namespace {

// What the writer does with a byte of a text.
enum EscapeClass : uint8_t { kCopy = 0, kLead, kEscape, kBackslash };

constexpr std::array<uint8_t, 256> MakeEscapeClasses() {
  // Every byte starts as kCopy and only the listed ones are reclassified. The backslash gets its
  // own class so the caller can choose whether it is copied or escaped.
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 0x20; ++c) classes[static_cast<size_t>(c)] = kEscape;
  classes['"'] = kEscape;
  classes['/'] = kEscape;
  classes['\\'] = kBackslash;
  for (int c = 0x80; c <= 0xFF; ++c) classes[static_cast<size_t>(c)] = kLead;
  return classes;
}
constexpr std::array<uint8_t, 256> kEscapeClasses = MakeEscapeClasses();

void AppendEscape(std::string& out, char c) {
  char letter = 0;
  switch (c) {
    case '\\': letter = '\\'; break;
    case '"': letter = '"'; break;
    case '/': letter = '/'; break;
    case '\r': letter = 'r'; break;
    case '\n': letter = 'n'; break;
    case '\t': letter = 't'; break;
    case '\b': letter = 'b'; break;
    case '\f': letter = 'f'; break;
    default: break;
  }
  if (letter != 0) {
    const char escape[2] = {'\\', letter};
    out.append(escape, 2);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  const auto code = static_cast<unsigned char>(c);
  const char escape[6] = {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 0xF]};
  out.append(escape, 6);
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text, bool backslashesStartEscapes) {
  // Unescaped bytes are not appended one at a time; each run is copied in one append when an
  // escape ends it or the text ends.
  size_t plain = 0;  // start of the run not yet copied
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    const uint8_t cls = kEscapeClasses[static_cast<unsigned char>(text[i])];
    if (cls == kCopy || (cls == kBackslash && backslashesStartEscapes)) {
      ++i;
      continue;
    }
    if (cls == kLead) {  // a two-byte character, taken whole
      // A lead byte at the end of the text advances by one, so i never passes size.
      i += i + 1 < size ? 2 : 1;
      continue;
    }
    out.append(text.data() + plain, i - plain);
    AppendEscape(out, text[i]);
    plain = ++i;
  }
  out.append(text.data() + plain, size - plain);
}

namespace {
unsigned CharCode(std::string_view s, size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  // A lead byte with a partner becomes one code, for example 0xB0 0xA1 gives 0xB0A1. A lone final
  // lead byte is compared as its own value.
  if (lead >= 0x80 && i + 1 < s.size()) {
    const unsigned code = (lead << 8) | static_cast<unsigned char>(s[i + 1]);
    i += 2;
    return code;
  }
  ++i;
  return lead;
}
}  // namespace

int CompareCharwise(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const unsigned x = CharCode(a, i), y = CharCode(b, j);
    // The codes are unsigned, so every two-byte character sorts after every ASCII byte.
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace qoxa::format
