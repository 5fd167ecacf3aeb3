#include "formatengine/WhiteSpaceCompactor.h"

#include <cstring>

#include "platform/CodePage.h"

namespace qoxa::format {
namespace {

bool IsWhiteSpace(unsigned char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

// Whether the quote at `quote` is escaped, walking the characters from `from` (a character
// boundary not inside an escape): a backslash escapes the character after it.
bool EscapedByWalk(std::string_view text, size_t from, size_t quote) {
  bool escaped = false;
  for (size_t at = from; at < quote;) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      at += platform::Gb18030CharLength(text, at);
      escaped = false;
    } else {
      escaped = !escaped && byte == '\\';
      ++at;
    }
  }
  return escaped;
}

// The end (just past the closing quote) of the string literal whose quote is at `open`; the end
// of the text when it is not closed. A quote byte is never part of a two- or four-byte character
// (their later bytes are 0x30 and up), so the literal ends at the first quote byte that no
// backslash escapes. A quote is escaped when an odd run of backslashes stands right before it;
// only when a lead byte stands before that run may its first byte be the second byte of a
// two-byte character, and the characters are walked to tell.
size_t StringLiteralEnd(std::string_view text, size_t open) {
  const char quote = text[open];
  const char* const base = text.data();
  size_t at = open + 1;
  for (;;) {
    const auto* found = static_cast<const char*>(std::memchr(base + at, quote, text.size() - at));
    if (found == nullptr) return text.size();
    const auto end = static_cast<size_t>(found - base);
    size_t run = end;
    while (run > at && base[run - 1] == '\\') --run;
    bool escaped;
    if (run == end) {
      escaped = false;
    } else if (run > at && static_cast<unsigned char>(base[run - 1]) >= 0x81) {
      escaped = EscapedByWalk(text, at, end);
    } else {
      escaped = (end - run) % 2 == 1;
    }
    if (!escaped) return end + 1;
    at = end + 1;
  }
}

}  // namespace

// The three replacements in one: a removed run never joins two other runs (a brace or comma stays
// on its side), so a run goes exactly when the character before it is "{" or "," or the one
// after it is "}" in the text as given. White-space bytes are characters of their own in GB18030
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
