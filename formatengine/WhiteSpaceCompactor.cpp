#include "formatengine/WhiteSpaceCompactor.h"

#include <cstring>

#include "platform/CodePage.h"

namespace qoxa::format {
namespace {

bool IsWhiteSpace(unsigned char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

// The end (just past the closing quote) of the string literal whose quote is at `open`; the end
// of the text when it is not closed. A quote byte is never part of a two- or four-byte character,
// but a backslash may be (as a second byte), so the characters are walked whole.
size_t StringLiteralEnd(std::string_view text, size_t open) {
  const char quote = text[open];
  const size_t size = text.size();
  size_t at = open + 1;
  while (at < size) {
    const char c = text[at];
    if (c == quote) return at + 1;
    if (static_cast<unsigned char>(c) >= 0x80) {
      at += platform::Gb18030CharLength(text, at);
    } else if (c == '\\' && at + 1 < size) {
      at += 1 + platform::Gb18030CharLength(text, at + 1);  // the escaped character is content
    } else {
      ++at;
    }
  }
  return size;
}

}  // namespace

// The three replacements in one: a removed run never joins two other runs (a brace or comma stays
// on its side), so a run goes exactly when the character before it is "{" or "," or the one
// after it is "}" in the original text. White-space bytes are characters of their own in GB18030
// (no character continues with a byte below 0x30), so a run and the byte after it always start
// characters. A string literal is copied whole and stands between runs like any other character.
std::string CompactWhiteSpace(std::string_view text) {
  std::string out(text.size(), '\0');
  char* to = out.data();
  const size_t size = text.size();
  bool afterBraceOrComma = false;
  for (size_t at = 0; at < size;) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (IsWhiteSpace(byte)) {
      size_t end = at + 1;
      while (end < size && IsWhiteSpace(static_cast<unsigned char>(text[end]))) ++end;
      if (!afterBraceOrComma && !(end < size && text[end] == '}')) {
        std::memcpy(to, text.data() + at, end - at);
        to += end - at;
      }
      afterBraceOrComma = false;
      at = end;
    } else if (byte == '"' || byte == '\'') {
      const size_t end = StringLiteralEnd(text, at);
      std::memcpy(to, text.data() + at, end - at);
      to += end - at;
      afterBraceOrComma = false;
      at = end;
    } else if (byte >= 0x80) {
      const size_t length = platform::Gb18030CharLength(text, at);
      std::memcpy(to, text.data() + at, length);
      to += length;
      afterBraceOrComma = false;
      at += length;
    } else {
      *to++ = static_cast<char>(byte);
      afterBraceOrComma = byte == '{' || byte == ',';
      ++at;
    }
  }
  out.resize(static_cast<size_t>(to - out.data()));
  return out;
}

}  // namespace qoxa::format
