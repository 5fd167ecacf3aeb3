#pragma once
// Short, readable texts of table cases, for failure messages and test listings: a parameterised
// case's PrintTo writes its input with PrintCaseText, and ctest names the case with that text
// (tests/zyengine: "zyengine/Lenient/ScannerCases.ResultCodeAndDocument/{'a':'b'} -> 0").
#include <cstddef>
#include <ostream>
#include <string_view>

namespace qoxa::testing {

// Printable ASCII and whole UTF-8 characters as they are; tab, CR and LF as \t \r \n; any other
// byte as \xNN, also ';' and a final backslash; "(empty)" for an empty text. Cut after `limit`
// characters with "...".
inline void PrintCaseText(std::string_view text, std::ostream* os, size_t limit = 40) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (text.empty()) {
    *os << "(empty)";
    return;
  }
  size_t shown = 0;
  for (size_t i = 0; i < text.size(); ++shown) {
    if (shown == limit) {
      *os << "...";
      return;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    // The length of a well-formed UTF-8 character starting here, 0 when there is none.
    size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                    : byte >= 0xE0 && byte <= 0xEF ? 3
                    : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                   : 0;
    for (size_t k = 1; k < length; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 0;
    }
    if (length > 0) {
      *os << text.substr(i, length);
      i += length;
      continue;
    }
    // ';' and a backslash at the very end would cut ctest's list of test names at the wrong place.
    const bool listBreaker = byte == ';' || (byte == '\\' && i + 1 == text.size());
    if (listBreaker) *os << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
    else if (byte == '\t') *os << "\\t";
    else if (byte == '\r') *os << "\\r";
    else if (byte == '\n') *os << "\\n";
    else if (byte >= 0x20 && byte < 0x7F) *os << static_cast<char>(byte);
    else *os << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
    ++i;
  }
}

}  // namespace qoxa::testing
