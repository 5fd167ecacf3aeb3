#include "textview/JsonLexer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/Gb18030Tables.h"
#include "platform/Simd.h"
#include "textview/ByteSearch.h"

namespace qoxa::textview {
namespace {

// The length of the character at `at`, as the conversions read it. Two-byte characters, the
// common case in Chinese text, are looked up here directly; the rest asks the code-page layer.
size_t CharLength(std::string_view bytes, size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return 1;
  if (at + 1 < bytes.size() && static_cast<unsigned char>(bytes[at + 1]) >= 0x40) {
    static const platform::Gb18030Tables& tables = platform::Gb18030();
    return platform::TwoByteUnit(tables, lead, static_cast<unsigned char>(bytes[at + 1])) != 0 ? 2 : 1;
  }
  return platform::Gb18030CharLength(bytes, at);
}

// The first byte in [from, to) that a string's lexer must look at: a quote, a backslash or the
// start of a character beyond ASCII (whose later bytes may look like a backslash).
size_t FindStringSpecial(std::string_view bytes, size_t from, size_t to) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = from;
#if QOXA_SSE2
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  for (; to - i >= 16; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int hits =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash))) | _mm_movemask_epi8(v);
    if (hits != 0) return i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(hits)));
  }
#endif
  for (; i < to; ++i) {
    if (p[i] == '"' || p[i] == '\\' || p[i] >= 0x80) return i;
  }
  return to;
}

size_t FindQuote(std::string_view bytes, size_t from, size_t to) {
  if (from >= to) return to;
  const void* hit = std::memchr(bytes.data() + from, '"', to - from);
  return hit == nullptr ? to : static_cast<size_t>(static_cast<const char*>(hit) - bytes.data());
}

size_t FindSyncByte(std::string_view bytes, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    if (IsSyncByte(static_cast<unsigned char>(bytes[i]))) return i;
  }
  return to;
}

bool IsDigit(unsigned char b) { return b >= '0' && b <= '9'; }
bool IsWordByte(unsigned char b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }
bool IsNumberByte(unsigned char b) { return IsDigit(b) || b == '-' || b == '+' || b == '.' || b == 'e' || b == 'E'; }
bool IsSpace(unsigned char b) { return b == ' ' || b == '\t' || b == '\r' || b == '\n'; }
bool IsHex(unsigned char b) { return IsDigit(b) || ((b | 0x20) >= 'a' && (b | 0x20) <= 'f'); }

// Where the escape whose backslash ends right before `i` ends: after "u" and four hexadecimal
// digits, else after the one character escaped.
size_t EscapeEnd(std::string_view bytes, size_t i) {
  if (i >= bytes.size()) return i;
  if (bytes[i] == 'u' && i + 5 <= bytes.size() &&
      std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(i + 1),
                  bytes.begin() + static_cast<std::ptrdiff_t>(i + 5),
                  [](char c) { return IsHex(static_cast<unsigned char>(c)); })) {
    return i + 5;
  }
  return i + CharLength(bytes, i);
}

// Spans clipped to the row, merged with the previous span of the same colour.
class SpanSink {
 public:
  SpanSink(size_t rowFrom, size_t rowTo, std::vector<ColourSpan>& out) : from_(rowFrom), to_(rowTo), out_(out) {}
  void Add(size_t from, size_t to, Colour colour) {
    from = std::max(from, from_);
    to = std::min(to, to_);
    if (from >= to || colour == Colour::Plain) return;
    if (!out_.empty() && out_.back().to == from && out_.back().colour == colour) {
      out_.back().to = to;
      return;
    }
    out_.push_back({from, to, colour});
  }

 private:
  size_t from_;
  size_t to_;
  std::vector<ColourSpan>& out_;
};

// The escapes met inside one string that touch the row.
struct Escape {
  size_t from;
  size_t to;
};

// Lexes a string from `i` (just after its opening quote, or inside it) to just after its closing
// quote (or the window's end); records the escapes that touch [rowFrom, rowTo).
size_t ScanString(std::string_view bytes, size_t i, bool afterBackslash, size_t rowFrom, size_t rowTo,
                  std::vector<Escape>& escapes, bool& closed) {
  const size_t n = bytes.size();
  closed = false;
  if (afterBackslash && i < n) {
    const size_t end = EscapeEnd(bytes, i);
    if (end > rowFrom && i - 1 < rowTo) escapes.push_back({i == 0 ? 0 : i - 1, end});
    i = end;
  }
  while (i < n) {
    i = FindStringSpecial(bytes, i, n);
    if (i >= n) break;
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '"') {
      closed = true;
      return i + 1;
    }
    if (b >= 0x80) {
      i += CharLength(bytes, i);
      continue;
    }
    const size_t end = EscapeEnd(bytes, i + 1);  // a backslash: it and what it escapes
    if (end > rowFrom && i < rowTo) escapes.push_back({i, end});
    i = end;
  }
  return n;
}

}  // namespace

LexStop LexAdvance(std::string_view bytes, size_t position, size_t stopAt, size_t limit, LexState& state) {
  size_t i = position;
  while (true) {
    switch (state) {
      case LexState::Outside: {
        const size_t quote = FindQuote(bytes, i, limit);
        if (quote < limit && quote < std::max(stopAt, i)) {
          state = LexState::InString;
          i = quote + 1;
          continue;
        }
        // No string opens before the stop: the first byte at or after it that starts a character.
        const size_t sync = FindSyncByte(bytes, std::max(stopAt, i), quote);
        if (sync < quote || quote < limit) return {std::min(sync, quote), true};
        return {limit, false};
      }
      case LexState::AfterBackslash:
        if (i >= limit) return {i, false};
        i = EscapeEnd(bytes, i);  // never stops inside an escape
        state = LexState::InString;
        continue;
      case LexState::InString: {
        if (i >= stopAt) return {i, true};
        if (i >= limit) return {i, false};
        const size_t end = std::min(stopAt, limit);
        i = FindStringSpecial(bytes, i, end);
        if (i >= end) continue;
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '"') {
          state = LexState::Outside;
          ++i;
        } else if (b == '\\') {
          state = LexState::AfterBackslash;
          ++i;
        } else {
          do {  // a run of characters beyond ASCII
            i += CharLength(bytes, i);
          } while (i < end && static_cast<unsigned char>(bytes[i]) >= 0x80);
        }
        continue;
      }
    }
  }
}

void ColourRow(std::string_view bytes, size_t position, LexState state, size_t rowFrom, size_t rowTo,
               std::vector<ColourSpan>& out) {
  SpanSink sink(rowFrom, rowTo, out);
  std::vector<Escape> escapes;
  const size_t n = bytes.size();
  size_t i = position;
  // A string, from `start` (its quote or the row's first lexed byte) to its end.
  const auto string = [&](size_t start, size_t bodyFrom, bool afterBackslash) {
    escapes.clear();
    bool closed = false;
    const size_t end = ScanString(bytes, bodyFrom, afterBackslash, rowFrom, rowTo, escapes, closed);
    size_t k = end;
    while (k < n && IsSpace(static_cast<unsigned char>(bytes[k]))) ++k;
    const Colour colour = closed && k < n && bytes[k] == ':' ? Colour::Key : Colour::String;
    size_t from = start;
    for (const Escape& escape : escapes) {
      sink.Add(from, escape.from, colour);
      sink.Add(escape.from, escape.to, Colour::Escape);
      from = escape.to;
    }
    sink.Add(from, end, colour);
    return end;
  };
  if (state != LexState::Outside) i = string(i, i, state == LexState::AfterBackslash);
  while (i < rowTo && i < n) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '"') {
      i = string(i, i + 1, false);  // a string wholly before the row adds nothing
      continue;
    }
    size_t end = i + 1;
    Colour colour = Colour::Plain;
    if (b == '{' || b == '}' || b == '[' || b == ']' || b == ':' || b == ',') {
      colour = Colour::Punctuation;
    } else if (b == '-' || b == '+' || b == '.' || IsDigit(b)) {  // a number may be lexed from its sign or point
      while (end < n && IsNumberByte(static_cast<unsigned char>(bytes[end]))) ++end;
      colour = Colour::Number;
    } else if (IsWordByte(b)) {
      while (end < n && (IsWordByte(static_cast<unsigned char>(bytes[end])) || IsDigit(bytes[end]))) ++end;
      const std::string_view word = bytes.substr(i, end - i);
      if (word == "true" || word == "false" || word == "null") colour = Colour::Keyword;
    } else if (b >= 0x80) {
      end = i + CharLength(bytes, i);
    }
    sink.Add(i, end, colour);
    i = end;
  }
}

}  // namespace qoxa::textview
