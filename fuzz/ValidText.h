#pragma once
// Whether a byte text is valid GB18030: every character decodes, U+FFFD only from its own four
// bytes. Readers agree on such text; on bytes that form no character each has its own rule.
#include <cstddef>
#include <string_view>

#include "platform/CodePage.h"

namespace qoxa::fuzz {

inline bool IsValidGb18030(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    char32_t codePoint = 0;
    const size_t length = platform::DecodeGb18030Char(text, at, codePoint);
    if (codePoint == 0xFFFD && length != 4) return false;
    at += length;
  }
  return true;
}

}  // namespace qoxa::fuzz
