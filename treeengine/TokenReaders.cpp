// The token readers: strings (those with escapes decoded into the side buffer), numbers,
// comments, and \u code units. They never write into the text.
#include <array>
#include <bit>
#include <cstring>

#include "platform/HexDigit.h"
#include "platform/Simd.h"
#include "treeengine/DocMessages.h"
#include "treeengine/Gb18030Units.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::tree {
namespace {

// What a byte means inside a string.
enum StringClass : uint8_t { kPlain = 0, kZero, kQuote, kBackslash, kLineBreak, kLeadByte };

constexpr std::array<uint8_t, 256> MakeStringClasses() {
  std::array<uint8_t, 256> classes{};
  classes[0] = kZero;  // content, unless it is the zero byte behind the end of the text
  classes['"'] = kQuote;
  classes['\\'] = kBackslash;
  classes['\r'] = kLineBreak;
  classes['\n'] = kLineBreak;
  for (int c = 0x81; c <= 0xFF; ++c) classes[static_cast<size_t>(c)] = kLeadByte;
  return classes;
}
constexpr std::array<uint8_t, 256> kStringClasses = MakeStringClasses();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// From `at`, which starts a unit, skips the content bytes of a string 16 at a time: it stops on
// the first quote, backslash, CR, LF or zero byte that is not the second byte of a two-byte unit,
// and gives its position (without SSE2 it gives `at` and the caller goes byte by byte). A lead
// byte (0x81 and up) takes the byte after it along whatever that byte is, so in every run of
// lead-range bytes they pair up from the run's first byte, and a byte below 0x81 always ends a
// unit. Blocks are loaded only while they end at or before the zero byte at n + 1; the caller
// reads the rest byte by byte.
int32_t SkipPlainBlocks(const char* s, int32_t at, int32_t n) {
#if QOXA_SSE2
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  const __m128i x80 = _mm_set1_epi8(static_cast<char>(0x80));
  for (;;) {
    if (at > n - 14) return at > n + 1 ? n + 1 : at;
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    const __m128i notable = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)), _mm_cmpeq_epi8(block, zero)));
    // Lead-range bytes 0x81..0xFF: negative as signed bytes, 0x80 excepted.
    const __m128i lead = _mm_andnot_si128(_mm_cmpeq_epi8(block, x80), _mm_cmplt_epi8(block, zero));
    const auto notableMask = static_cast<unsigned>(_mm_movemask_epi8(notable));
    const auto leadMask = static_cast<unsigned>(_mm_movemask_epi8(lead));
    const unsigned limit = notableMask != 0 ? static_cast<unsigned>(std::countr_zero(notableMask)) : 16u;
    // The lead-range bytes directly in front of `limit`: an odd number of them leaves the last
    // one a lead byte, and the byte at `limit` is its second byte.
    const unsigned others = ~leadMask & ((1u << limit) - 1u);
    const unsigned leads = others != 0 ? limit - 1u - static_cast<unsigned>(31 - std::countl_zero(others)) : limit;
    if ((leads & 1u) != 0) {
      at += static_cast<int32_t>(limit) + 1;
      continue;
    }
    if (notableMask != 0) return at + static_cast<int32_t>(limit);
    at += 16;
  }
#else
  (void)s;
  (void)n;
  return at;
#endif
}

}  // namespace

std::string JsonDoc::UnitToAnsi(char16_t unit) {
  const Gb18030Bytes bytes = UnitToGb18030(unit);
  return std::string(bytes.bytes, static_cast<size_t>(bytes.length));
}

bool JsonDoc::ReadString(int32_t& pos, int32_t& start, int32_t& end) {
  const char* s = bytes_;
  const int32_t n = sourceLength_;
  if (pos > n || s[pos] != '"') return false;
  start = pos + 1;
  stringHadZero_ = false;
  stringKeptEscape_ = false;
  stringEscapedBackslash_ = false;
  stringDecoded_ = false;
  stringBackslashes_.clear();
  // A string without escapes is the span of the text it covers. From its first escape on, it is
  // decoded into the side buffer from `begin` on, the bytes before that escape copied first.
  size_t begin = 0;
  int32_t read = start;
  for (;;) {
    // A run of content bytes; a lead byte takes the byte after it along whatever it is.
    int32_t run = read;
    for (;;) {
      run = SkipPlainBlocks(s, run, n);
      const uint8_t cls = kStringClasses[static_cast<unsigned char>(s[run])];
      if (cls == kPlain) {
        ++run;
      } else if (cls == kLeadByte) {
        if (run >= n) {  // its second byte would be the zero byte behind the end
          run = n + 1;
          break;
        }
        run += 2;
      } else if (cls == kZero && run <= n) {
        stringHadZero_ = true;
        ++run;
      } else {
        break;
      }
    }
    if (run > n) {
      pos = n + 1;
      SetError(DocMessage::StringUnterminated, n + 1);
      return false;
    }
    if (stringDecoded_) decoded_.append(s + read, static_cast<size_t>(run - read));
    read = run;
    const char c = s[read];
    if (c == '"') {
      pos = read + 1;
      if (!stringDecoded_) {
        end = read - 1;
        return true;
      }
      // A string that keeps an escape as written and holds a backslash an escape produced: the
      // backslash is written as its escape again, so that a writer can tell the two apart
      // (written back, "\\\ud800" keeps both its backslash and its surrogate half).
      if (stringKeptEscape_ && stringEscapedBackslash_) {
        EscapeProducedBackslashes(begin);
        stringEscapedBackslash_ = false;
      }
      end = start + static_cast<int32_t>(decoded_.size() - begin) - 1;
      KeepDecoded(start, begin);
      return true;
    }
    if (c != '\\') {  // a raw line break
      pos = read;
      SetError(DocMessage::StringLineBreak, read);
      return false;
    }
    if (!stringDecoded_) {
      stringDecoded_ = true;
      begin = decoded_.size();
      decoded_.append(s + start, static_cast<size_t>(read - start));
    }
    ++read;  // on the escape letter
    if (read > n) {
      pos = n + 1;
      SetError(DocMessage::StringUnterminated, n + 1);
      return false;
    }
    char plain = 0;
    switch (s[read]) {
      case '"':
      case '/': plain = s[read]; break;
      case '\\':
        plain = '\\';
        stringEscapedBackslash_ = true;
        stringBackslashes_.push_back(decoded_.size());
        break;
      case 'b': plain = '\b'; break;
      case 'f': plain = '\f'; break;
      case 'n': plain = '\n'; break;
      case 'r': plain = '\r'; break;
      case 't': plain = '\t'; break;
      case 'u':
        if (!ReadUnicodeEscape(read)) {
          pos = read;
          return false;
        }
        continue;
      default:
        pos = read;
        SetError(DocMessage::StringBadEscape, read);
        return false;
    }
    decoded_.push_back(plain);
    ++read;
  }
}

// `p` is on the `u` of an escape; on success it is past the four digits and the unit's bytes
// are added to the side buffer. Decoded, a high surrogate directly followed by a \u escape of a
// low surrogate becomes the one four-byte character of the pair. A unit the text cannot hold
// (U+0000, which would end it, and a surrogate half without its partner) keeps its escape as the
// six characters written (the digits in lower case), so no value is lost or changed into another.
bool JsonDoc::ReadUnicodeEscape(int32_t& p) {
  const char* s = bytes_;
  const int32_t n = sourceLength_;
  const int32_t backslash = p - 1;
  int unit = 0;
  for (int digit = 0; digit < 4; ++digit) {
    ++p;
    if (p > n) {
      p = n + 1;
      SetError(DocMessage::StringUnterminated, n + 1);
      return false;
    }
    const int value = platform::HexDigitValue(s[p]);
    if (value < 0) {
      SetError(DocMessage::StringBadUnicode, p);
      return false;
    }
    unit = unit * 16 + value;
  }
  ++p;  // past the fourth digit
  if (!decodeUnicode_) {
    // Undecoded: the unit's two bytes, low byte first.
    decoded_.push_back(static_cast<char>(unit & 0xFF));
    decoded_.push_back(static_cast<char>(unit >> 8));
    if ((unit & 0xFF) == 0 || (unit >> 8) == 0) stringHadZero_ = true;
    return true;
  }
  Gb18030Bytes bytes;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    int low = -1;
    if (p + 5 <= n && s[p] == '\\' && s[p + 1] == 'u') {
      low = 0;
      for (int i = 2; i < 6 && low >= 0; ++i) {
        const int value = platform::HexDigitValue(s[p + i]);
        low = value < 0 ? -1 : low * 16 + value;
      }
    }
    if (low < 0xDC00 || low > 0xDFFF) return KeepEscape(backslash);
    bytes = SupplementaryToGb18030(0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                                   (static_cast<uint32_t>(low) - 0xDC00));
    p += 6;
  } else if (unit == 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) {
    return KeepEscape(backslash);
  } else {
    if (unit == '\\') {
      stringEscapedBackslash_ = true;
      stringBackslashes_.push_back(decoded_.size());
    }
    bytes = UnitToGb18030(static_cast<char16_t>(unit));
  }
  decoded_.append(bytes.bytes, static_cast<size_t>(bytes.length));
  return true;
}

// Inserts a backslash in front of each produced one, from the end backwards: each byte moves
// once, to a place no byte still to be moved occupies.
void JsonDoc::EscapeProducedBackslashes(size_t begin) {
  const size_t written = decoded_.size();
  decoded_.resize(written + stringBackslashes_.size());
  char* s = decoded_.data();
  size_t to = decoded_.size();
  auto next = stringBackslashes_.rbegin();
  for (size_t from = written; from > begin && next != stringBackslashes_.rend();) {
    --from;
    s[--to] = s[from];
    if (from == *next) {
      s[--to] = '\\';
      ++next;
    }
  }
}

// Adds the six characters of the escape at `backslash`, its hex digits in lower case.
bool JsonDoc::KeepEscape(int32_t backslash) {
  for (int32_t i = 0; i < 6; ++i) {
    char c = bytes_[backslash + i];
    if (i >= 2 && c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    decoded_.push_back(c);
  }
  stringKeptEscape_ = true;
  return true;
}

// The number's bytes are taken as they come: a minus anywhere in the integer part, leading
// zeros and a leading point are accepted; an exponent's sign may be left out, as JSON allows.
// Each part is one tight loop over its bytes; the zero byte behind the end of the text stops
// every loop, and a number that runs up to the end is complete only when its last byte is a digit.
bool JsonDoc::ReadNumber(int32_t& pos, int32_t& start, int32_t& end, NumberKind& kind, int32_t& upperE) {
  const char* s = bytes_;
  const int32_t n = sourceLength_;
  start = pos;
  kind = NumberKind::Integer;
  // Ends the number at p - 1, with pos on the byte after it.
  auto endBefore = [&](int32_t p) {
    end = p - 1;
    pos = p;
    return true;
  };
  // Fails at p (the end of the text counts as n + 1).
  auto failAt = [&](int32_t p) {
    pos = p > n ? n + 1 : p;
    return false;
  };
  int32_t p = pos;
  while (IsDigit(s[p]) || s[p] == '-') ++p;
  if (p > n) return IsDigit(s[n]) ? endBefore(n + 1) : failAt(p);
  if (s[p] == '.') {
    ++p;
    if (p > n || !IsDigit(s[p])) return failAt(p);
    kind = NumberKind::Decimal;
    while (IsDigit(s[p])) ++p;
    if (p > n) return endBefore(n + 1);
  }
  if (s[p] != 'e' && s[p] != 'E') return endBefore(p);
  if (s[p] == 'E') upperE = p;
  ++p;
  if (s[p] == '+' || s[p] == '-') ++p;  // the exponent's sign is optional
  kind = kind == NumberKind::Decimal ? NumberKind::DecimalWithExponent : NumberKind::IntegerWithExponent;
  if (p > n || !IsDigit(s[p])) return failAt(p);
  while (IsDigit(s[p])) ++p;
  return endBefore(p > n ? n + 1 : p);
}

bool JsonDoc::ReadComment(int32_t& pos, int32_t& start, int32_t& end) {
  const char* s = bytes_;
  const int32_t n = sourceLength_;
  int32_t p = pos + 1;
  if (p > n) {
    pos = n + 1;
    return false;
  }
  start = p + 1;
  if (s[p] == '/') {
    for (++p; p <= n; ++p) {
      if (s[p] == '\n') {
        end = p - 1;
        pos = p + 1;
        NewLineAt(p);
        return true;
      }
      if (s[p] == '\r') {
        // The byte after a CR completes the line break, whatever it is.
        if (p + 1 > n) break;
        end = p - 1;
        pos = p + 2;
        NewLineAt(p + 1);
        return true;
      }
    }
    pos = n + 1;
    return false;
  }
  if (s[p] != '*') {
    pos = p;
    return false;
  }
  bool starSeen = false;
  for (++p; p <= n; ++p) {
    const char c = s[p];
    if (c == '*') {
      end = p - 1;
      starSeen = true;
    } else if (starSeen && c == '/') {
      pos = p + 1;
      return true;
    } else {
      if (c == '\n') NewLineAt(p);
      starSeen = false;
    }
  }
  pos = n + 1;
  return false;
}

}  // namespace qoxa::tree
