#include "app/text/EscapeDecoding.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/HexDigit.h"
#include "platform/Simd.h"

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
// than 16 bytes are left), 32 and then 16 bytes at a time. A byte from 0x81 up takes the byte
// after it along whatever that byte is, so in a run of such bytes they pair up from the run's
// first byte: an odd run right in front of a backslash makes it a second byte. Without SSE2 it
// stays at `at`.
size_t SkipToBackslash(std::string_view text, size_t at) {
#if QOXA_SSE2
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i x80 = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i zero = _mm_setzero_si128();
  const auto masks = [&](size_t from, uint32_t& slashes, uint32_t& leads) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    slashes = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, backslash)));
    // Lead-range bytes 0x81..0xFF: negative as signed bytes, 0x80 excepted.
    leads = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(block, x80), _mm_cmplt_epi8(block, zero))));
  };
  while (text.size() - at >= 33) {  // two blocks at once, as one 32-byte block below
    uint32_t slashes, leads, highSlashes, highLeads;
    masks(at, slashes, leads);
    masks(at + 16, highSlashes, highLeads);
    slashes |= highSlashes << 16;
    leads |= highLeads << 16;
    const unsigned limit = slashes != 0 ? static_cast<unsigned>(std::countr_zero(slashes)) : 32u;
    const auto others = static_cast<uint32_t>(~leads & ((uint64_t{1} << limit) - 1u));
    const unsigned run = others != 0 ? limit - 1u - static_cast<unsigned>(31 - std::countl_zero(others)) : limit;
    if ((run & 1u) != 0) {
      at += limit + 1;
      continue;
    }
    if (slashes != 0) return at + limit;
    at += 32;
  }
  while (text.size() - at >= 17) {  // one byte beyond the block: a second byte taken along
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const auto slashes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, backslash)));
    // Lead-range bytes 0x81..0xFF: negative as signed bytes, 0x80 excepted.
    const auto leads = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(block, x80), _mm_cmplt_epi8(block, zero))));
    const unsigned limit = slashes != 0 ? static_cast<unsigned>(std::countr_zero(slashes)) : 16u;
    const unsigned others = ~leads & ((1u << limit) - 1u);
    const unsigned run = others != 0 ? limit - 1u - static_cast<unsigned>(31 - std::countl_zero(others)) : limit;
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

// The first backslash from `at` on, or the text's end; 16 bytes at a time (the backslashes of a
// JSON text are often a few bytes apart, too near for a library call each).
size_t FindBackslash(std::string_view text, size_t at) {
#if QOXA_SSE2
  const __m128i backslash = _mm_set1_epi8('\\');
  for (; text.size() - at >= 16; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, backslash)));
    if (found != 0) return at + static_cast<size_t>(std::countr_zero(found));
  }
#endif
  while (at < text.size() && text[at] != '\\') ++at;
  return at;
}

// The UTF-8 bytes of a character (escapes of ASCII characters are decoded too).
size_t EncodeUtf8(char32_t c, char* bytes) {
  if (c < 0x80) {
    bytes[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  bytes[0] = static_cast<char>(0xF0 | (c >> 18));
  bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// The decoding, written through `sink`: sink.Copy(bytes, n) for a run kept as it is and
// sink.Put(bytes, n) for a decoded character. The output never runs ahead of the input: a
// decoded character (at most four bytes) replaces an escape of six or twelve.
// With kUtf8 the text is valid UTF-8 instead of GB18030 and decoded characters are written in
// UTF-8: every 0x5C byte of it is a backslash.
template <bool kUtf8 = false, typename Sink>
void DecodeEscapesTo(std::string_view text, Sink& sink) {
  size_t copiedUpTo = 0;
  const size_t n = text.size();
  size_t i = 0;

  while (i < n) {
    if constexpr (kUtf8) {
      i = FindBackslash(text, i);
    } else {
      i = SkipToBackslash(text, i);
    }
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
    if constexpr (kUtf8) {
      sink.Put(bytes, EncodeUtf8(character, bytes));
    } else {
      sink.Put(bytes, static_cast<size_t>(platform::EncodeGb18030(character, bytes)));
    }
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

std::string DecodeEscapesOfUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  AppendSink sink{out};
  DecodeEscapesTo<true>(utf8, sink);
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

namespace {

bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// The length of the UTF-8 character that starts with `lead`, 0 for a byte that starts none.
size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsCharacterAt(std::string_view text, size_t at) {
  const size_t length = Utf8Length(static_cast<unsigned char>(text[at]));
  return length != 0 && at + length <= text.size() && platform::IsValidUtf8(text.substr(at, length));
}

// The bytes around each fact's place that decide it: [at - before, at + after).
constexpr size_t kBefore[] = {0, 0, 3};
constexpr size_t kAfter[] = {2, 1, 4};

bool FactAt(WholeTextFacts::Fact fact, std::string_view text, size_t at) {
  switch (fact) {
    case WholeTextFacts::kPercentE: return text.substr(at, 2) == "%E";
    case WholeTextFacts::kNonAscii: return static_cast<unsigned char>(text[at]) >= 0x80;
    case WholeTextFacts::kInvalidUtf8: return StartsInvalidUtf8(text, at);
    case WholeTextFacts::kFactCount: break;
  }
  return false;
}

// The first place in [from, to) of `text` that shows the fact, or npos.
size_t FindFact(WholeTextFacts::Fact fact, std::string_view text, size_t from, size_t to) {
  switch (fact) {
    case WholeTextFacts::kPercentE: {
      const size_t at = text.substr(0, std::min(to + 1, text.size())).find("%E", from);
      return at < to ? at : std::string_view::npos;
    }
    case WholeTextFacts::kNonAscii:
      if (!platform::HasNonAscii(text.substr(from, to - from))) return std::string_view::npos;
      for (size_t i = from; i < to; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) return i;
      }
      return std::string_view::npos;
    case WholeTextFacts::kInvalidUtf8:
      if (from == 0 && to == text.size() && platform::IsValidUtf8(text)) return std::string_view::npos;
      for (size_t i = from; i < to; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80 && StartsInvalidUtf8(text, i)) return i;
      }
      return std::string_view::npos;
    case WholeTextFacts::kFactCount: break;
  }
  return std::string_view::npos;
}

}  // namespace

bool StartsInvalidUtf8(std::string_view text, size_t at) {
  const auto b = static_cast<unsigned char>(text[at]);
  if (b < 0x80) return false;
  if (!IsContinuation(b)) return !IsCharacterAt(text, at);
  // A continuation byte is well placed only inside a whole character that starts up to 3 bytes before.
  for (size_t back = 1; back <= 3 && back <= at; ++back) {
    const auto lead = static_cast<unsigned char>(text[at - back]);
    if (IsContinuation(lead)) continue;
    return !(Utf8Length(lead) > back && IsCharacterAt(text, at - back));
  }
  return true;
}

void WholeTextFacts::Update(size_t from, size_t removed, size_t inserted, size_t newLength, const TextReader& read) {
  // A change of much of the text (a paste) is judged, when it matters, by one fast pass over the
  // whole text instead of byte by byte here.
  constexpr size_t kLargeChange = 1u << 20;
  if (inserted > kLargeChange) {
    Forget();
    return;
  }
  // The new text around the change, with enough bytes on each side to judge every fact there.
  constexpr size_t kMargin = 8;
  const size_t windowFrom = from > kMargin ? from - kMargin : 0;
  const size_t windowTo = std::min(newLength, from + inserted + kMargin);
  std::string scratch;
  std::string_view window;
  bool haveWindow = false;
  for (int f = 0; f < kFactCount; ++f) {
    const auto fact = static_cast<Fact>(f);
    Witness& witness = witnesses_[static_cast<size_t>(f)];
    if (witness.kind == Witness::kUnknown) continue;
    if (witness.kind == Witness::kAt) {
      const size_t at = witness.position;
      // Bytes before the text's start count too: something inserted there may complete a character.
      const bool reachesStart = at < kBefore[f];
      if ((!reachesStart && from + removed <= at - kBefore[f]) || from >= at + kAfter[f]) {
        if (at >= from + removed) witness.position = at - removed + inserted;
        continue;  // the bytes that show it are all still there
      }
    }
    if (!haveWindow) {
      window = read(windowFrom, windowTo, scratch);
      haveWindow = true;
    }
    // Places whose deciding bytes touch the change.
    const size_t searchFrom = from > kAfter[f] ? from - kAfter[f] + 1 - windowFrom : 0;
    const size_t searchTo = std::min(from + inserted + kBefore[f], windowTo) - windowFrom;
    size_t found = std::string_view::npos;
    for (size_t i = std::min(searchFrom, searchTo); i < searchTo && found == std::string_view::npos; ++i) {
      if (FactAt(fact, window, i)) found = i;
    }
    if (found != std::string_view::npos) {
      witness = {Witness::kAt, windowFrom + found};
    } else if (witness.kind == Witness::kAt) {
      witness = {};  // its place is gone and no other is known
    }
  }
}

bool WholeTextFacts::Holds(Fact fact, size_t length, const TextReader& read) {
  Witness& witness = witnesses_[static_cast<size_t>(fact)];
  if (witness.kind == Witness::kUnknown) {
    std::string scratch;
    const std::string_view text = read(0, length, scratch);
    const size_t at = FindFact(fact, text, 0, text.size());
    witness = at == std::string_view::npos ? Witness{Witness::kAbsent, 0} : Witness{Witness::kAt, at};
  }
  return witness.kind == Witness::kAt;
}

}  // namespace qoxa::app
