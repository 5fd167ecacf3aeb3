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

// The length of the run at `at` of bytes below 0x80 other than the backslash, 16 bytes at a
// time: such bytes are whole characters and start no escape (0 without SSE2).
size_t PlainRun(std::string_view text, size_t at) {
  size_t run = 0;
#if defined(__SSE2__)
  const __m128i backslash = _mm_set1_epi8('\\');
  while (text.size() - at - run >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + run));
    const int stop = _mm_movemask_epi8(_mm_or_si128(block, _mm_cmpeq_epi8(block, backslash)));
    if (stop != 0) return run + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(stop)));
    run += 16;
  }
#else
  (void)text;
  (void)at;
#endif
  return run;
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
    i += PlainRun(text, i);
    // Two-byte units come in runs (Chinese text): their second byte may be 0x5C without being a
    // backslash, so they are stepped over two bytes at a time.
    while (i < n && static_cast<unsigned char>(text[i]) >= 0x81) i += 2;
    if (i >= n) break;
    const auto c = static_cast<unsigned char>(text[i]);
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
