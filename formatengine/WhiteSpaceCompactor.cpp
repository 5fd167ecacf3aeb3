#include "formatengine/WhiteSpaceCompactor.h"

#include <cstdint>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/Simd.h"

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
// two-byte character, and the characters are walked to tell. In valid UTF-8 (kUtf8) every 0x5C
// byte is a backslash.
template <bool kUtf8>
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
    } else if (!kUtf8 && run > at && static_cast<unsigned char>(base[run - 1]) >= 0x81) {
      escaped = EscapedByWalk(text, at, end);
    } else {
      escaped = (end - run) % 2 == 1;
    }
    if (!escaped) return end + 1;
    at = end + 1;
  }
}

// The first place where white space stands right after "{" or "," or right before "}", taking
// every byte for itself (no strings, no characters): a run that goes is always such a place, so
// a text without one keeps every byte. SIZE_MAX when there is none.
size_t FirstPlaceToLook(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  const auto afterOpening = [&](size_t at) {
    return IsWhiteSpace(bytes[at]) && at > 0 && (bytes[at - 1] == '{' || bytes[at - 1] == ',');
  };
  const auto beforeClosing = [&](size_t at) {
    return IsWhiteSpace(bytes[at]) && at + 1 < size && bytes[at + 1] == '}';
  };
  size_t at = 0;
#if QOXA_SSE2
  // 16 places at a time, each block read also one byte back and one on.
  if (size >= 18) {
    if (afterOpening(0) || beforeClosing(0)) return 0;
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i belowTab = _mm_set1_epi8('\t' - 1);
    const __m128i pastReturn = _mm_set1_epi8('\r' + 1);
    const __m128i brace = _mm_set1_epi8('{');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i closing = _mm_set1_epi8('}');
    for (at = 1; at + 17 <= size; at += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
      // Bytes from 0x80 up are negative as signed bytes: never taken for a control character.
      const __m128i white =
          _mm_or_si128(_mm_cmpeq_epi8(block, space),
                       _mm_and_si128(_mm_cmpgt_epi8(block, belowTab), _mm_cmplt_epi8(block, pastReturn)));
      if (_mm_movemask_epi8(white) == 0) continue;  // most blocks of a compact text
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at - 1));
      const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
      const __m128i next = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(before, brace), _mm_cmpeq_epi8(before, comma)),
                                        _mm_cmpeq_epi8(after, closing));
      if (_mm_movemask_epi8(_mm_and_si128(white, next)) != 0) return at;
    }
  }
#endif
  for (; at < size; ++at) {
    if (afterOpening(at) || beforeClosing(at)) return at;
  }
  return SIZE_MAX;
}

// The three replacements in one: a removed run never joins two other runs (a brace or comma stays
// on its side), so a run goes exactly when the character before it is "{" or "," or the one
// after it is "}" in the text as given. White-space bytes are characters of their own in GB18030
// (no character continues with a byte below 0x30), so a run and the byte after it always start
// characters. A string literal is copied whole and stands between runs like any other character.
// What stays is copied in runs as long as possible, between the runs that go. With kUtf8 the
// text is valid UTF-8 instead, read by its own characters.
template <bool kUtf8>
std::string Compact(std::string_view text) {
  // Most texts a user compacts twice, or that are compact already, keep every byte: one quick
  // look tells so.
  if (FirstPlaceToLook(text) == SIZE_MAX) return std::string(text);
  std::string out;
  out.reserve(text.size());
  const size_t size = text.size();
  size_t keptFrom = 0;  // the start of what is kept and not yet copied
  bool afterBraceOrComma = false;
  for (size_t at = 0; at < size;) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (IsWhiteSpace(byte)) {
      size_t end = at + 1;
      while (end < size && IsWhiteSpace(static_cast<unsigned char>(text[end]))) ++end;
      if (afterBraceOrComma || (end < size && text[end] == '}')) {
        out.append(text.data() + keptFrom, at - keptFrom);
        keptFrom = end;
      }
      afterBraceOrComma = false;
      at = end;
    } else if (byte == '"' || byte == '\'') {
      at = StringLiteralEnd<kUtf8>(text, at);
      afterBraceOrComma = false;
    } else if (byte >= 0x80) {
      if constexpr (kUtf8) {
        at += byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      } else {
        at += platform::Gb18030CharLength(text, at);
      }
      afterBraceOrComma = false;
    } else {
      afterBraceOrComma = byte == '{' || byte == ',';
      ++at;
    }
  }
  out.append(text.data() + keptFrom, size - keptFrom);
  return out;
}

}  // namespace

bool HasWhiteSpaceToLookAt(std::string_view text) { return FirstPlaceToLook(text) != SIZE_MAX; }
std::string CompactWhiteSpace(std::string_view text) { return Compact<false>(text); }
std::string CompactWhiteSpaceOfUtf8(std::string_view utf8) { return Compact<true>(utf8); }

}  // namespace qoxa::format
