#include "app/text/EscapeDecoding.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/CodePage.h"
#include "platform/HexDigit.h"

namespace qoxa::app {
namespace {

// The code unit of a "\uXXXX" at `at`, or -1 when there is none.
int32_t EscapedUnit(std::string_view text, size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int32_t unit = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    const int digit = platform::HexDigitValue(static_cast<unsigned char>(text[i]));
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool IsHighSurrogate(int32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(int32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Escapes that must stay escaped for the text to remain valid JSON: controls, quote, backslash.
bool KeepsItsEscape(int32_t unit) { return unit < 0x20 || unit == '"' || unit == '\\'; }

}  // namespace

bool ContainsBackslashU(std::string_view text) { return text.find("\\u") != std::string_view::npos; }

bool ContainsPercentE(std::string_view text) { return text.find("%E") != std::string_view::npos; }

namespace {

// From `at`, which starts a character, to the first backslash that starts one (or to where fewer
// than 16 bytes are left), 16 bytes at a time. A byte from 0x81 up takes the byte after it along
// whatever that byte is, so in a run of such bytes they pair up from the run's first byte: an odd
// run right in front of a backslash makes it a second byte. Without SSE2 it stays at `at`.
size_t SkipToBackslash(std::string_view text, size_t at) {
#if defined(__SSE2__)
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i x80 = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i zero = _mm_setzero_si128();
  while (text.size() - at >= 17) {  // one byte beyond the block: a second byte taken along
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const auto slashes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, backslash)));
    // Lead-range bytes 0x81..0xFF: negative as signed bytes, 0x80 excepted.
    const auto leads = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(block, x80), _mm_cmplt_epi8(block, zero))));
    const unsigned limit = slashes != 0 ? static_cast<unsigned>(__builtin_ctz(slashes)) : 16u;
    const unsigned others = ~leads & ((1u << limit) - 1u);
    const unsigned run = others != 0 ? limit - 1u - static_cast<unsigned>(31 - __builtin_clz(others)) : limit;
    if ((run & 1u) != 0) {
      at += limit + 1;  // the byte at `limit` is the second byte of a unit
      continue;
    }
    if (slashes != 0) return at + limit;
    at += 16;
  }
#else
  (void)text;
#endif
  return at;
}

}  // namespace

namespace {

// The decoding, written through `sink`: sink.Copy(bytes, n) for a run kept as it is and
// sink.Put(bytes, n) for a decoded character. The output never runs ahead of the input: a
// decoded character (at most four bytes) replaces an escape of six or twelve.
template <typename Sink>
void DecodeEscapesTo(std::string_view text, Sink& sink) {
  size_t copiedUpTo = 0;
  const size_t n = text.size();
  size_t i = 0;

  while (i < n) {
    i = SkipToBackslash(text, i);
    if (i >= n) break;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81) {  // a two-byte unit: its second byte may be 0x5C without being a backslash
      i += 2;
      continue;
    }
    if (c != '\\') {
      ++i;
      continue;
    }
    const int32_t unit = EscapedUnit(text, i);
    size_t length = 6;
    char32_t character = static_cast<char32_t>(unit);
    bool decode = unit >= 0 && !KeepsItsEscape(unit) && !IsLowSurrogate(unit);
    if (decode && IsHighSurrogate(unit)) {
      const int32_t low = EscapedUnit(text, i + 6);
      decode = IsLowSurrogate(low);
      length = 12;
      character = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
    }
    if (!decode) {
      // The backslash escapes the next character, which is therefore never an escape itself.
      i += (i + 1 < n && static_cast<unsigned char>(text[i + 1]) < 0x80) ? 2 : 1;
      continue;
    }
    sink.Copy(text.data() + copiedUpTo, i - copiedUpTo);
    char bytes[4];
    sink.Put(bytes, static_cast<size_t>(platform::EncodeGb18030(character, bytes)));
    i += length;
    copiedUpTo = i;
  }
  if (copiedUpTo < n) sink.Copy(text.data() + copiedUpTo, n - copiedUpTo);
}

struct AppendSink {
  std::string& out;
  void Copy(const char* bytes, size_t n) { out.append(bytes, n); }
  void Put(const char* bytes, size_t n) { out.append(bytes, n); }
};

// Writes over the text itself, behind the reading position.
struct InPlaceSink {
  char* at;
  void Copy(const char* bytes, size_t n) {
    if (at != bytes) std::memmove(at, bytes, n);
    at += n;
  }
  void Put(const char* bytes, size_t n) {
    std::memcpy(at, bytes, n);
    at += n;
  }
};

}  // namespace

std::string DecodeEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendSink sink{out};
  DecodeEscapesTo(text, sink);
  return out;
}

void DecodeEscapesInPlace(std::string& text) {
  InPlaceSink sink{text.data()};
  DecodeEscapesTo(text, sink);
  text.resize(static_cast<size_t>(sink.at - text.data()));
}

std::string Utf8ToAnsi(std::string_view text) {
  if (!platform::HasNonAscii(text) || !platform::IsValidUtf8(text)) return std::string(text);
  return platform::Utf8ToGb18030(text);
}

}  // namespace qoxa::app
