#include "zyengine/ZyScanner.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Gb18030Tables.h"
#include "platform/HexDigit.h"
#include "platform/Simd.h"
#include "platform/WorkProgress.h"
#include "zyengine/ZyCompactSink.h"
#include "zyengine/ZyNumberText.h"
#include "zyengine/ZyScanSink.h"
#include "zyengine/ZyTable.h"
#include "zyengine/ZyValue.h"

namespace qoxa::zy {
namespace {

// The characters that have a rule of their own outside strings.
constexpr bool IsStructural(char16_t c) {
  constexpr uint64_t kMask = (uint64_t{1} << '"') | (uint64_t{1} << '\'') | (uint64_t{1} << ',') | (uint64_t{1} << ':');
  if (c < 64) return (kMask >> c) & 1;
  return c == u'[' || c == u']' || c == u'{' || c == u'}' || c == u'\\';
}

// The escape starting with the backslash text[i] of text[0, n) (UTF-16 units, or the bytes of a
// GB18030 slice: escapes are ASCII, and the ASCII bytes of a slice are exactly the ASCII units of
// its conversion): the unit it stands for, with the units it takes in *consumed; or -1 when the
// backslash stays as written. \\ \/ \" \b \t \n \r \f always, and \u with four hexadecimal digits
// when decodeUnicode; anything shorter stays.
template <class Unit>
int EscapeAt(const Unit* text, size_t i, size_t n, bool decodeUnicode, size_t* consumed) {
  if (i + 1 >= n) return -1;
  *consumed = 2;
  switch (text[i + 1]) {
    case u'\\':
    case u'/':
    case u'"': return text[i + 1];
    case u'b': return 8;
    case u't': return 9;
    case u'n': return 10;
    case u'r': return 13;
    case u'f': return 12;
    case u'u': break;
    default: return -1;
  }
  if (!decodeUnicode || i + 6 > n) return -1;
  int value = 0;
  for (size_t k = i + 2; k < i + 6; ++k) {
    const int d = platform::HexDigitValue(static_cast<char16_t>(text[k]));
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  *consumed = 6;
  return value;
}

// Byte classes for the byte scanner's skips.
constexpr uint8_t kStopOutside = 1;   // has a rule of its own outside strings
constexpr uint8_t kStopInString = 2;  // a quote or a backslash

constexpr std::array<uint8_t, 256> MakeByteClasses() {
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 128; ++c)
    if (IsStructural(static_cast<char16_t>(c))) classes[c] = kStopOutside;
  for (char c : {'"', '\'', '\\'}) classes[static_cast<unsigned char>(c)] |= kStopInString;
  return classes;
}
constexpr std::array<uint8_t, 256> kByteClass = MakeByteClasses();

// The scanner runs on UTF-16 text, or on GB18030 bytes directly: every rule of the scan is about
// ASCII characters, so only the slices that become keys and values are converted, and the whole
// text never needs a UTF-16 copy.
//
// What it reads goes to a Sink (ZyScanSink.h): records, or a compact document.
template <class Char, class Sink>
class Scanner {
 public:
  static constexpr bool kBytes = sizeof(Char) == 1;
  using Handle = typename Sink::Handle;

  Scanner(Sink& sink, const Char* text, size_t n, bool decodeUnicode, const platform::ProgressStep* progress = nullptr)
      : sink_(sink), text_(text), n_(static_cast<ptrdiff_t>(n)), decodeUnicode_(decodeUnicode), progress_(progress) {}

  int Run() {
    int result;
    try {
      stack_.reserve(64);
      sink_.Reset();
      result = Scan();
      if (result == kParseOk && stack_.empty()) sink_.Finish();
    } catch (const std::bad_alloc&) {
      result = kParseNoMemory;  // memory ran out for the stack or a record
    }
    if (result != kParseOk || !stack_.empty()) {
      sink_.Reset();
      return result != kParseOk ? result : kParseUnbalanced;
    }
    return kParseOk;
  }

 private:
  char16_t Unit(ptrdiff_t i) const {
    if constexpr (kBytes) return static_cast<unsigned char>(text_[i]);
    else return text_[i];
  }
  char16_t At(ptrdiff_t i) const { return i < n_ ? Unit(i) : u'\0'; }
  // The byte scanner's skip: from i (a character boundary) to the first character that is a stop
  // byte of the mode (or the end). The stop bytes are found 64 bytes at a time as bit masks, so
  // the skip costs one step per stop byte, not per byte or per character.
  //
  // Of the stop bytes only '[' '\\' ']' '{' '}' can also be the trail byte of a two-byte
  // character, and only right after a byte from 0x80 up; only then are the characters counted
  // from the last known boundary to tell which it is (each byte is counted at most once a skip).
  template <uint8_t stop>
  ptrdiff_t SkipBytes(ptrdiff_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(text_);
    ptrdiff_t boundary = i;
    while (i < n_) {
      const ptrdiff_t base = i & ~ptrdiff_t{63};
      if (base != blockBase_) LoadBlock(base);
      const uint64_t candidates = (stop == kStopInString ? blockInString_ : blockOutside_) >> (i - base);
      if (candidates == 0) {
        i = base + 64;
        continue;
      }
      const int offset = std::countr_zero(candidates);
      const bool afterHighByte = (blockTrailRisk_ >> (i - base + offset)) & 1;
      i += offset;
      if (afterHighByte && i > boundary) {
        ptrdiff_t k = boundary;
        while (k < i) k = p[k] < 0x80 ? k + 1 : NextCharacter(p, k);
        boundary = k;
        if (k > i) {  // a trail byte: go on after its character
          i = k;
          continue;
        }
      }
      return i;
    }
    return n_;
  }

  // The masks of the 64 bytes from base (zeros past the end of the text): the stop bytes inside
  // and outside strings, and the brackets and backslashes that follow a byte from 0x80 up.
  void LoadBlock(ptrdiff_t base) {
    blockBase_ = base;
    const auto* p = reinterpret_cast<const unsigned char*>(text_) + base;
    unsigned char tail[64];
    if (n_ - base < 64) {
      std::memset(tail, 0, sizeof tail);
      std::memcpy(tail, p, static_cast<size_t>(n_ - base));
      p = tail;
    }
    uint64_t inString = 0, outside = 0, trailable = 0, high = 0;
#if QOXA_SSE2
    for (int k = 0; k < 4; ++k) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      const auto eq = [&](char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
      const __m128i quotes = _mm_or_si128(eq('"'), eq('\''));
      const __m128i backslashes = eq('\\');
      const __m128i brackets = _mm_or_si128(_mm_or_si128(eq('['), eq(']')), _mm_or_si128(eq('{'), eq('}')));
      const auto bits = [](__m128i m) { return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(m))); };
      const int shift = 16 * k;
      inString |= bits(_mm_or_si128(quotes, backslashes)) << shift;
      outside |=
          bits(_mm_or_si128(_mm_or_si128(quotes, backslashes), _mm_or_si128(brackets, _mm_or_si128(eq(','), eq(':')))))
          << shift;
      trailable |= bits(_mm_or_si128(brackets, backslashes)) << shift;
      high |= bits(chunk) << shift;
    }
#else
    for (int k = 0; k < 64; ++k) {
      const uint8_t cls = kByteClass[p[k]];
      if (cls & kStopInString) inString |= uint64_t{1} << k;
      if (cls & kStopOutside) outside |= uint64_t{1} << k;
      if (p[k] == '[' || p[k] == ']' || p[k] == '{' || p[k] == '}' || p[k] == '\\') trailable |= uint64_t{1} << k;
      if (p[k] >= 0x80) high |= uint64_t{1} << k;
    }
#endif
    const uint64_t highBefore = base > 0 && static_cast<unsigned char>(text_[base - 1]) >= 0x80 ? 1 : 0;
    blockTrailRisk_ = trailable & ((high << 1) | highBefore);
    blockInString_ = inString;
    blockOutside_ = outside;
  }

  // The position after the character starting with the byte p[i] (from 0x80 up).
  ptrdiff_t NextCharacter(const unsigned char* p, ptrdiff_t i) const {
    if (i + 1 < n_ && platform::TwoByteUnit(*tables_, p[i], p[i + 1]) != 0) return i + 2;
    // Everything else (four-byte characters, bytes that form none) by the decoder's own rule.
    return i +
           static_cast<ptrdiff_t>(platform::Gb18030CharLength(
               std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(n_)), static_cast<size_t>(i)));
  }

  Handle Top() const { return top_; }
  void Push(Handle container) {
    stack_.push_back(container);
    top_ = container;
  }
  void Pop() {
    lastContainer_ = top_;
    if (stack_.empty()) return;
    sink_.Close(stack_.back());
    stack_.pop_back();
    top_ = stack_.empty() ? Handle{} : stack_.back();
  }
  // The UTF-16 text of a slice; the byte scanner converts it into `buffer`. With `unescape` the
  // escapes are decoded too, with the result of UnescapeInPlace on the converted slice.
  template <bool unescape = false>
  __attribute__((always_inline)) std::u16string_view Slice(ptrdiff_t start, ptrdiff_t length,
                                                           std::u16string& buffer) const {
    if (start < 0 || length <= 0 || start >= n_) return {};
    if (start + length > n_) length = n_ - start;
    if constexpr (kBytes) {
      const size_t n = static_cast<size_t>(length);
      // Room for one 16-unit store past the end (see below).
      if (buffer.size() < n + 16) buffer.resize(n + 16);
      // Slices are short: ASCII and two-byte characters are decoded here, and the platform's
      // decoder takes over from anything else (four-byte and malformed sequences).
      const auto* p = reinterpret_cast<const unsigned char*>(text_ + start);
      char16_t* out = buffer.data();
      size_t k = 0, written = 0;
      while (k < n) {
#if QOXA_SSE2
        // ASCII runs (without backslashes when unescaping) are widened 16 bytes at a time. The 16
        // bytes read may go past the slice but not past the text; all 16 units are stored (the
        // buffer has room), but only the plain bytes inside the slice count.
        if (start + static_cast<ptrdiff_t>(k) + 16 <= n_) {
          const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
          unsigned special = static_cast<unsigned>(_mm_movemask_epi8(chunk));
          if constexpr (unescape)
            special |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))));
          const __m128i zero = _mm_setzero_si128();
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), _mm_unpacklo_epi8(chunk, zero));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written + 8), _mm_unpackhi_epi8(chunk, zero));
          size_t plain = static_cast<size_t>(std::countr_zero(special | 0x10000u));
          if (plain > n - k) plain = n - k;
          k += plain;
          written += plain;
          if (plain == 16 || k == n) continue;
        }
#endif
        const unsigned lead = p[k];
        if constexpr (unescape) {
          if (lead == '\\') {
            k = DecodeEscape(p, k, n, out, written);
            continue;
          }
        }
        if (lead < 0x80) {
          out[written++] = static_cast<char16_t>(lead);
          ++k;
          continue;
        }
        if (k + 1 < n) {
          if (const uint16_t unit = platform::TwoByteUnit(*tables_, lead, p[k + 1])) {
            out[written++] = unit;
            k += 2;
            continue;
          }
        }
        // No escape reaches past this character boundary, so the rest unescapes on its own.
        const size_t rest = platform::Gb18030ToUtf16Into(std::string_view(text_ + start + k, n - k), out + written);
        written += unescape ? UnescapeInPlace(out + written, rest, decodeUnicode_) : rest;
        break;
      }
      return {out, written};
    } else if constexpr (unescape) {
      buffer.assign(text_ + start, static_cast<size_t>(length));
      buffer.resize(UnescapeInPlace(buffer.data(), buffer.size(), decodeUnicode_));
      return buffer;
    } else {
      (void)buffer;
      return {text_ + start, static_cast<size_t>(length)};
    }
  }

  // The escape starting with the backslash p[k] of the slice p[0, n): its unit (or the backslash
  // itself) is written to out, and the answer is where the slice goes on.
  size_t DecodeEscape(const unsigned char* p, size_t k, size_t n, char16_t* out, size_t& written) const {
    size_t consumed;
    const int decoded = EscapeAt(p, k, n, decodeUnicode_, &consumed);
    if (decoded < 0) {
      out[written++] = u'\\';
      return k + 1;
    }
    out[written++] = static_cast<char16_t>(decoded);
    return k + consumed;
  }

  // The current key, seen from scan position i: trimmed, then unescaped.
  std::u16string_view Key(ptrdiff_t i) {
    std::u16string_view key = TrimSpace(Slice(keyStart_, keyLength_, keyBuffer_));
    if (!MayHoldBackslash(keyStart_, keyLength_, i) || key.find(u'\\') == std::u16string_view::npos) return key;
    if constexpr (kBytes) {
      // The key already lies in the buffer: unescape it where it stands.
      char16_t* first = keyBuffer_.data() + (key.data() - keyBuffer_.data());
      return {first, UnescapeInPlace(first, key.size(), decodeUnicode_)};
    } else {
      keyBuffer_.assign(key);
      keyBuffer_.resize(UnescapeInPlace(keyBuffer_.data(), keyBuffer_.size(), decodeUnicode_));
      return keyBuffer_;
    }
  }

  // The key's text for a sink that takes it (the compact one reads keys from their spans).
  std::u16string_view KeyFor(ptrdiff_t i) {
    if constexpr (Sink::kKeyTexts) return Key(i);
    else return {};
  }

  int OpenContainer(ptrdiff_t i, bool object) {
    Handle top = Top();
    lastContainer_ = top;
    if (!top) {
      Push(sink_.OpenRoot(object));
    } else if (sink_.TypeOf(top) == ZyType::Array) {
      Handle s{};
      if (const int rc = sink_.OpenElement(top, object, &s); rc != kParseOk) return rc;
      Push(s);
    } else {
      // An Object needs a key for the new container. An Array may take the empty unquoted key
      // ({[1]}); an Object needs a key with text, or a quoted empty key ({"":{}}).
      if (keyStart_ == -1) return kParseMissingKey;
      if (object && keyLength_ == 0 && !keyQuoted_) return kParseMissingKey;
      Handle s{};
      if (const int rc = sink_.OpenMember(top, KeyFor(i), SpanOf(keyStart_, keyLength_), object, &s); rc != kParseOk)
        return rc;
      Push(s);
    }
    valueLength_ = 0;
    keyLength_ = 0;
    keyQuoted_ = false;
    afterColon_ = false;
    valueStart_ = object ? -1 : i + 1;
    keyStart_ = object ? i + 1 : -1;
    return kParseOk;
  }

  // The span a slice of [start, start + length) reads (see Slice).
  ZySpan SpanOf(ptrdiff_t start, ptrdiff_t length) const {
    if (start < 0 || length <= 0 || start >= n_) return {};
    if (start + length > n_) length = n_ - start;
    return {static_cast<uint32_t>(start), static_cast<uint32_t>(length)};
  }

  // Adds the value pending before the separator at i to the top container.
  int AddPendingValue(ptrdiff_t i, bool asElement) {
    const bool quoted = pendingKind_ == ZyType::String;
    if (!quoted) valueLength_ = i - valueStart_;
    ZyScannedValue value;
    if (quoted) {
      value.kind = ZyType::String;
      if constexpr (Sink::kStringTexts) {
        const bool unescape = MayHoldBackslash(valueStart_, valueLength_, i);
        value.text = unescape ? Slice<true>(valueStart_, valueLength_, valueBuffer_)
                              : Slice(valueStart_, valueLength_, valueBuffer_);
      }
    } else {
      value.text = TrimSpace(Slice(valueStart_, valueLength_, valueBuffer_));
      if (asElement && value.text.empty()) return kParseOk;
      value.plainInteger = ReadPlainInteger(value.text, &value.integer);
      value.kind = value.plainInteger ? ZyType::Integer : ClassifyToken(value.text);
    }
    value.span = SpanOf(valueStart_, valueLength_);
    if (asElement) {
      const Handle container = Top();
      if (!container) return kParseUnbalanced;
      return sink_.AddElement(container, value);
    }
    if (keyStart_ == -1) return kParseMissingKey;
    const std::u16string_view key = KeyFor(i);
    const Handle container = Top();
    if (!container) return kParseUnbalanced;
    return sink_.AddMember(container, key, SpanOf(keyStart_, keyLength_), value);
  }

  // After the pending value was added at a separator: nothing is pending, and the next key and
  // value begin at `next` (after a comma), or not yet (-1, after a closing bracket).
  void EndPendingValue(ptrdiff_t next) {
    pendingKind_ = ZyType::Raw;
    afterColon_ = false;
    keyStart_ = valueStart_ = next;
    keyLength_ = valueLength_ = 0;
    keyQuoted_ = false;
  }

  ptrdiff_t SkipInString(ptrdiff_t i) {
    if constexpr (kBytes) return SkipBytes<kStopInString>(i);
    while (i < n_ && text_[i] != u'"' && text_[i] != u'\'' && text_[i] != u'\\') ++i;
    return i;
  }
  ptrdiff_t SkipOutside(ptrdiff_t i) {
    if constexpr (kBytes) return SkipBytes<kStopOutside>(i);
    while (i < n_ && !IsStructural(text_[i])) ++i;
    return i;
  }

  // The backslash rule, in or out of strings: before a quote or another backslash both
  // characters are passed over. Answers where the scan goes on.
  ptrdiff_t AfterBackslash(ptrdiff_t i) {
    const char16_t following = At(i + 1);
    lastBackslash_ = following == u'\\' ? i + 1 : i;
    return following == u'"' || following == u'\'' || following == u'\\' ? i + 2 : i + 1;
  }

  // A quote that opens (outside a string) or closes (the open quote again) a string.
  // Answers false when a top-level string ended the scan.
  bool Quote(ptrdiff_t i, char16_t ch) {
    const bool outside = quote_ == 0;
    const Handle top = Top();
    lastContainer_ = top;
    if (!top) {
      if (outside) {
        quote_ = ch;
        keyStart_ = i + 1;
        keyLength_ = 0;
        valueStart_ = -1;
        valueLength_ = 0;
        return true;
      }
      // A top-level string: its content exactly as written, and the rest is ignored.
      sink_.RootString(Slice(keyStart_, i - keyStart_, valueBuffer_));
      return false;
    }
    if (sink_.TypeOf(top) == ZyType::Object && !afterColon_) {
      if (outside) {
        quote_ = ch;
        keyStart_ = i + 1;
        keyLength_ = 0;
        keyQuoted_ = false;
        valueStart_ = -1;
        valueLength_ = 0;
      } else {
        keyLength_ = i - keyStart_;
        keyQuoted_ = true;
        quote_ = 0;
      }
      return true;
    }
    pendingKind_ = ZyType::String;
    if (outside) {
      quote_ = ch;
      valueStart_ = i + 1;
    } else {
      valueLength_ = i - valueStart_;
      quote_ = 0;
    }
    return true;
  }

  // The ':' rule.
  int Colon(ptrdiff_t i) {
    if (keyStart_ == -1) return kParseMissingKey;
    const Handle top = Top();
    lastContainer_ = top;
    if (!top) return kParseUnbalanced;
    if (sink_.TypeOf(top) == ZyType::Array) return kParseColonInArray;
    afterColon_ = true;
    valueStart_ = i + 1;
    if (!keyQuoted_) keyLength_ = i - keyStart_;
    return kParseOk;
  }

  // The ',' rule.
  int Comma(ptrdiff_t i) {
    const Handle top = Top();
    lastContainer_ = top;
    if (!top) return kParseUnbalanced;
    int rc = kParseOk;
    if (valueStart_ == -1) {
      keyLength_ = 0;
      keyQuoted_ = false;
      valueStart_ = i + 1;
      keyStart_ = sink_.TypeOf(top) == ZyType::Object ? i + 1 : -1;
    } else {
      rc = AddPendingValue(i, sink_.TypeOf(top) == ZyType::Array);
      EndPendingValue(i + 1);
    }
    return rc;
  }

  int Scan() {
    ptrdiff_t i = 0;
    for (;;) {
      if (quote_) {
        // Inside a string only its own quote and backslashes matter; the other quote is content.
        i = SkipInString(i);
        if (i >= n_) break;
        const char16_t ch = Unit(i);
        if (ch == u'\\') {
          i = AfterBackslash(i);
        } else if (ch == quote_) {
          if (!Quote(i, ch)) return kParseOk;
          ++i;
          // A key's colon usually comes right after its closing quote, and the value's opening
          // quote right after the colon: taken here, where the branch is easy to predict, exactly
          // as the next turns of the loop would take them.
          if (i < n_ && Unit(i) == u':') {
            if (const int rc = Colon(i); rc != kParseOk) return rc;
            ++i;
            if (i < n_ && Unit(i) == u'"') Quote(i++, u'"');  // opens, so it goes on
          }
        } else {
          ++i;
        }
        continue;
      }
      i = SkipOutside(i);
      if (i >= n_) break;
      int rc = kParseOk;
      switch (Unit(i)) {
        case u'{':
        case u'[':
          rc = OpenContainer(i, Unit(i) == u'{');
          // Containers open often enough for a look at the progress every so many of them.
          if (progress_ != nullptr && --pollCountdown_ == 0) {
            pollCountdown_ = kPollInterval;
            if (!progress_->Report(static_cast<uint64_t>(i), static_cast<uint64_t>(n_))) return kParseCancelled;
          }
          break;
        case u'"':
        case u'\'':
          if (!Quote(i, Unit(i))) return kParseOk;
          break;
        case u':': rc = Colon(i); break;
        case u',': rc = Comma(i); break;
        case u'\\': i = AfterBackslash(i); continue;
        case u']':
          if (valueStart_ != -1) {
            if (pendingKind_ != ZyType::String) {
              valueLength_ = i - valueStart_;
              bool blank = true;
              for (ptrdiff_t k = valueStart_; k < i && blank; ++k) blank = Unit(k) <= 32;
              if (blank && At(valueStart_ - 1) != u'[') return kParseTrailingComma;
            }
            rc = AddPendingValue(i, true);
            EndPendingValue(-1);
          }
          Pop();
          break;
        case u'}':
          if (valueStart_ != -1) {
            rc = AddPendingValue(i, false);
            EndPendingValue(-1);
          }
          Pop();
          break;
        default: break;  // not reached: the skip stops only at the characters above
      }
      if (rc != kParseOk) return rc;
      ++i;
      // The opening quote of a key or value often follows at once (after ',', '{' or '[').
      if (!quote_ && i < n_ && Unit(i) == u'"') Quote(i++, u'"');
    }
    // The end of the text. When no container was ever touched, the whole text is one bare
    // scalar (also an unclosed top-level string); numbers get their own text form here.
    if (!lastContainer_) {
      sink_.RootScalar(TrimSpace(Slice(0, n_, valueBuffer_)));
    }
    return kParseOk;
  }

  static constexpr int kPollInterval = 1 << 14;

  Sink& sink_;
  const Char* text_;
  ptrdiff_t n_;
  bool decodeUnicode_;
  const platform::ProgressStep* progress_;
  int pollCountdown_ = kPollInterval;
  std::vector<Handle> stack_;  // open containers, innermost last
  Handle top_{};               // the innermost one
  std::u16string keyBuffer_;
  std::u16string valueBuffer_;
  const platform::Gb18030Tables* tables_ = kBytes ? &platform::Gb18030() : nullptr;
  // The byte scanner's candidate masks of the 64 bytes from blockBase_.
  ptrdiff_t blockBase_ = -1;
  uint64_t blockInString_ = 0;
  uint64_t blockOutside_ = 0;
  uint64_t blockTrailRisk_ = 0;

  char16_t quote_ = 0;
  ptrdiff_t keyStart_ = -1;
  ptrdiff_t keyLength_ = 0;
  bool keyQuoted_ = false;  // the key's length was set by its closing quote
  ptrdiff_t valueStart_ = -1;
  ptrdiff_t valueLength_ = 0;
  bool afterColon_ = false;
  // The value pending before the next separator: a String when it was quoted, else Raw (a bare
  // token, whose type is read from its text when it is added).
  ZyType pendingKind_ = ZyType::Raw;
  Handle lastContainer_{};
  // The position of the last backslash passed. Every backslash before the scan position has
  // passed AfterBackslash, so a slice that ends before the scan position and starts after this
  // one has none. (Slices can reach past the scan position: a string's length may outlive its start.)
  ptrdiff_t lastBackslash_ = -1;
  // Whether the slice [start, start + length) may hold a backslash, seen from scan position i.
  bool MayHoldBackslash(ptrdiff_t start, ptrdiff_t length, ptrdiff_t i) const {
    return lastBackslash_ >= start || start + length > i;
  }
};

}  // namespace

int ParseInto(ZyValue* target, const char16_t* text, size_t n, bool decodeUnicode) {
  if (n == 0) return kParseOk;
  if (!target || !text) return kParseNoInput;
  ZyRecordSink sink(target);
  return Scanner<char16_t, ZyRecordSink>(sink, text, n, decodeUnicode).Run();
}

int ParseInto(ZyValue* target, std::string_view gb18030, bool decodeUnicode, const platform::ProgressStep* progress) {
  if (gb18030.empty()) return kParseOk;
  if (!target) return kParseNoInput;
  ZyRecordSink sink(target);
  return Scanner<char, ZyRecordSink>(sink, gb18030.data(), gb18030.size(), decodeUnicode, progress).Run();
}

int ParseCompact(ZyValue* target, ZyCompactDoc& doc, std::string_view gb18030, bool decodeUnicode,
                 const platform::ProgressStep* progress) {
  if (gb18030.empty()) return kParseOk;
  if (!target) return kParseNoInput;
  if (!ZyCompactDoc::Holds(gb18030)) return kParseNeedsRecords;
  ZyCompactSink sink(target, doc);
  const int code = Scanner<char, ZyCompactSink>(sink, gb18030.data(), gb18030.size(), decodeUnicode, progress).Run();
  return sink.KeyTooLong() ? kParseNeedsRecords : code;
}

void Unescape(std::u16string& text, bool decodeUnicode) {
  text.resize(UnescapeInPlace(text.data(), text.size(), decodeUnicode));
}

size_t UnescapeInPlace(char16_t* text, size_t n, bool decodeUnicode) {
  size_t i = 0;
  while (i < n && text[i] != u'\\') ++i;
  size_t out = i;  // nothing moves before the first backslash
  while (i < n) {
    if (text[i] != u'\\') {
      text[out++] = text[i++];
      continue;
    }
    size_t consumed;
    const int decoded = EscapeAt(text, i, n, decodeUnicode, &consumed);
    if (decoded < 0) {
      text[out++] = u'\\';  // the backslash stays; the search resumes right after it
      ++i;
    } else {
      text[out++] = static_cast<char16_t>(decoded);
      i += consumed;
    }
  }
  return out;
}

}  // namespace qoxa::zy
