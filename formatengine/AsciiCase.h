#pragma once
// Comparison of words whose letters may differ in case, the same in every locale.
#include <string_view>

namespace qoxa::format {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when both texts have the same length and bytes, ASCII letters compared without their case
// (other bytes, those of GB18030 characters included, must be equal).
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace qoxa::format
