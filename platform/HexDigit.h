#pragma once
// One hexadecimal digit, for every reader of \uXXXX escapes (bytes, UTF-16 units or code points).

namespace qoxa::platform {

// 0 to 15 for '0'-'9', 'a'-'f' and 'A'-'F'; -1 for any other character. A byte passed as a
// signed char stays apart from the digits too: from 0x80 up it converts to a value far above them.
constexpr int HexDigitValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

}  // namespace qoxa::platform
