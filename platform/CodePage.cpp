#include "platform/CodePage.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/Gb18030Tables.h"
#include "platform/Simd.h"

namespace qoxa::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the run of ASCII bytes at the start of [p, end), sixteen (or eight) bytes at a time.
size_t AsciiRun(const unsigned char* p, const unsigned char* end) {
  const unsigned char* start = p;
#if QOXA_SSE2
  while (end - p >= 16) {
    const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    if (high != 0)
      return static_cast<size_t>(p - start) + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(high)));
    p += 16;
  }
#endif
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080ULL) break;
    p += 8;
  }
  while (p < end && *p < 0x80) ++p;
  return static_cast<size_t>(p - start);
}

// The character that starts with the byte *p (0x80 or above): its code point and byte count. A
// byte that starts no valid character stands alone for U+FFFD.
size_t DecodeNonAsciiGb18030(const Gb18030Tables& tables, const unsigned char* p, const unsigned char* end,
                             char32_t& c) {
  const unsigned lead = p[0];
  c = kReplacement;
  if (lead < 0x81 || lead > 0xFE || end - p < 2) return 1;
  const unsigned second = p[1];
  if (second >= 0x40 && second <= 0xFE && second != 0x7F) {
    const uint16_t unit = TwoByteUnit(tables, lead, second);
    if (unit == 0) return 1;
    c = unit;
    return 2;
  }
  if (second >= 0x30 && second <= 0x39 && end - p >= 4 && p[2] >= 0x81 && p[2] <= 0xFE && p[3] >= 0x30 &&
      p[3] <= 0x39) {
    const uint32_t linear = (((lead - 0x81) * 10 + (second - 0x30)) * 126 + (p[2] - 0x81)) * 10 + (p[3] - 0x30);
    if (linear < 39420) {
      const uint16_t unit = tables.fourByteBmp[linear];
      if (unit == 0) return 1;
      c = unit;
      return 4;
    }
    if (linear >= 189000 && linear < 189000 + 0x100000) {
      c = 0x10000 + (linear - 189000);
      return 4;
    }
  }
  return 1;
}

// The character that starts with the byte *p (0x80 or above) in UTF-8: its code point and byte
// count. A byte that starts no well-formed character (overlong forms, surrogates and values above
// U+10FFFF included) stands alone for U+FFFD; a well-formed character is never one byte long.
size_t DecodeNonAsciiUtf8(const unsigned char* p, const unsigned char* end, char32_t& c) {
  const unsigned lead = *p;
  size_t length = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  }
  bool valid = length != 0 && static_cast<size_t>(end - p) >= length && p[1] >= lo && p[1] <= hi;
  for (size_t k = 2; valid && k < length; ++k) valid = p[k] >= 0x80 && p[k] <= 0xBF;
  if (!valid) {
    c = kReplacement;
    return 1;
  }
  for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (p[k] & 0x3F);
  c = cp;
  return length;
}

// Input is decoded in pieces of this many units: before each piece the sink makes room for the
// most that piece can give (sink.Begin), so characters are written through a plain pointer, and
// afterwards keeps what was written (sink.End).
constexpr size_t kPieceUnits = size_t{1} << 14;

// A byte text decoded: sink.Ascii(bytes, n) for every ASCII run, sink.Char(code point) for every
// other character as nonAscii(p, end, code point) reads it. A character that starts in a piece
// may take up to three bytes of the next one, so a piece of n bytes gives at most n + 3 bytes' worth.
template <typename Sink, typename NonAscii>
void DecodeBytes(std::string_view text, Sink& sink, NonAscii nonAscii) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const auto* pieceEnd = end - p > static_cast<ptrdiff_t>(kPieceUnits) ? p + kPieceUnits : end;
    sink.Begin(static_cast<size_t>(pieceEnd - p) + 3);
    while (p < pieceEnd) {
      if (*p < 0x80) {
        const size_t run = AsciiRun(p, pieceEnd);
        sink.Ascii(reinterpret_cast<const char*>(p), run);
        p += run;
        continue;
      }
      char32_t c;
      p += nonAscii(p, end, c);
      sink.Char(c);
    }
    sink.End();
  }
}

template <typename Sink>
void DecodeGb18030(std::string_view text, Sink& sink) {
  const Gb18030Tables& tables = Gb18030();
  DecodeBytes(text, sink, [&tables](const unsigned char* p, const unsigned char* end, char32_t& c) {
    return DecodeNonAsciiGb18030(tables, p, end, c);
  });
}

template <typename Sink>
void DecodeUtf8(std::string_view text, Sink& sink) {
  DecodeBytes(text, sink, [](const unsigned char* p, const unsigned char* end, char32_t& c) {
    return DecodeNonAsciiUtf8(p, end, c);
  });
}

template <typename Sink>
void DecodeUtf16(std::u16string_view text, Sink& sink) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t pieceEnd = std::min(text.size(), i + kPieceUnits);
    sink.Begin(pieceEnd - i + 1);  // a pair may take one unit of the next piece
    for (; i < pieceEnd; ++i) {
      const char16_t u = text[i];
      if (u < 0xD800 || u > 0xDFFF) {
        sink.Char(u);
      } else if (u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        sink.Char(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
        ++i;
      } else {
        sink.Char(kReplacement);
      }
    }
    sink.End();
  }
}

// The text a writer appends to, sized piece by piece: Open makes room for `most` more units and
// answers where they start; Close cuts the text back to what was written. The room is made
// within capacity reserved up front (the expected size and the room of one piece), so a text of
// the expected size is never moved, and only the few units of one piece are ever filled twice.
template <typename String>
class Output {
 public:
  using Unit = typename String::value_type;
  Output(String& text, size_t expected, size_t pieceRoom) : text_(text) {
    text_.reserve(text_.size() + expected + pieceRoom);
  }
  Unit* Open(size_t most) {
    const size_t used = text_.size();
    if (text_.capacity() < used + most) text_.reserve(std::max(used + most, text_.capacity() + text_.capacity() / 2));
    text_.resize(used + most);
    return text_.data() + used;
  }
  void Close(const Unit* end) { text_.resize(static_cast<size_t>(end - text_.data())); }

 private:
  String& text_;
};

// Writers for each output form: `kMost` units at most for one unit of input.
template <typename String, size_t kMost>
struct PieceWriter {
  using Unit = typename String::value_type;
  Output<String> out;
  Unit* at = nullptr;
  PieceWriter(String& text, size_t expected) : out(text, expected, kMost * (kPieceUnits + 3)) {}
  void Begin(size_t inputUnits) { at = out.Open(inputUnits * kMost); }
  void End() { out.Close(at); }
};

// UTF-8 out: a GB18030 byte or a UTF-16 unit gives at most three bytes (a byte that starts no
// character becomes U+FFFD).
struct Utf8Writer : PieceWriter<std::string, 3> {
  using PieceWriter::PieceWriter;
  void Ascii(const char* p, size_t n) {
    std::memcpy(at, p, n);
    at += n;
  }
  void Char(char32_t c) {
    if (c < 0x80) {
      *at++ = static_cast<char>(c);
    } else if (c < 0x800) {
      at[0] = static_cast<char>(0xC0 | (c >> 6));
      at[1] = static_cast<char>(0x80 | (c & 0x3F));
      at += 2;
    } else if (c < 0x10000) {
      at[0] = static_cast<char>(0xE0 | (c >> 12));
      at[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      at[2] = static_cast<char>(0x80 | (c & 0x3F));
      at += 3;
    } else {
      at[0] = static_cast<char>(0xF0 | (c >> 18));
      at[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      at[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      at[3] = static_cast<char>(0x80 | (c & 0x3F));
      at += 4;
    }
  }
};

// UTF-16 written straight into a buffer the caller sized; ASCII is widened 16 bytes at a time.
struct RawUtf16Writer {
  char16_t* at;
  void Begin(size_t) {}
  void End() {}
  void Ascii(const char* p, size_t n) {
    size_t i = 0;
#if QOXA_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; n - i >= 16; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < n; ++i) at[i] = static_cast<unsigned char>(p[i]);
    at += n;
  }
  void Char(char32_t c) {
    if (c < 0x10000) {
      *at++ = static_cast<char16_t>(c);
    } else {
      c -= 0x10000;
      *at++ = static_cast<char16_t>(0xD800 + (c >> 10));
      *at++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
};

// UTF-16 out of UTF-8: at most one unit a byte (four bytes give two units).
struct Utf16Writer : PieceWriter<std::u16string, 1> {
  using PieceWriter::PieceWriter;
  void Ascii(const char* p, size_t n) {
    RawUtf16Writer raw{at};
    raw.Ascii(p, n);
    at = raw.at;
  }
  void Char(char32_t c) {
    RawUtf16Writer raw{at};
    raw.Char(c);
    at = raw.at;
  }
};

// GB18030 out: a UTF-8 byte or a UTF-16 unit gives at most four bytes (U+FFFD takes four).
struct Gb18030Writer : PieceWriter<std::string, 4> {
  using PieceWriter::PieceWriter;
  void Ascii(const char* p, size_t n) {
    std::memcpy(at, p, n);
    at += n;
  }
  void Char(char32_t c) { at += EncodeGb18030(c, at); }
};

}  // namespace

std::string Utf8ToGb18030(std::string_view utf8) {
  std::string text;
  Gb18030Writer writer(text, utf8.size());
  DecodeUtf8(utf8, writer);
  return text;
}

bool ValidUtf8ToGb18030(std::string_view utf8, std::string& gb18030) {
  gb18030.clear();
  bool valid = true;
  {
    Gb18030Writer writer(gb18030, utf8.size());
    // A byte read alone is one that forms no character: the decoding stops there.
    const auto* end = reinterpret_cast<const unsigned char*>(utf8.data()) + utf8.size();
    DecodeBytes(utf8, writer, [&valid, end](const unsigned char* p, const unsigned char*, char32_t& c) {
      const size_t length = DecodeNonAsciiUtf8(p, end, c);
      if (length == 1) {
        valid = false;
        return static_cast<size_t>(end - p);  // to the end: nothing more is read
      }
      return length;
    });
  }
  if (!valid) std::string().swap(gb18030);
  return valid;
}

std::string Gb18030ToUtf8(std::string_view gb18030) {
  std::string text;
  AppendGb18030ToUtf8(gb18030, text);
  return text;
}

void AppendGb18030ToUtf8(std::string_view gb18030, std::string& utf8) {
  Utf8Writer writer(utf8, gb18030.size() + gb18030.size() / 4);
  DecodeGb18030(gb18030, writer);
}

size_t Gb18030PieceEnd(std::string_view text) {
  for (size_t at = text.size(); at > 0; --at) {
    if (static_cast<unsigned char>(text[at - 1]) < 0x30) return at;
  }
  // A character is read from at most four bytes: with four at hand its length is what the whole
  // text would give.
  size_t end = 0;
  while (end + 4 <= text.size()) end += Gb18030CharLength(text, end);
  return end;
}

size_t Gb18030ToUtf16Into(std::string_view gb18030, char16_t* out) {
  RawUtf16Writer writer{out};
  DecodeGb18030(gb18030, writer);
  return static_cast<size_t>(writer.at - out);
}

std::u16string Gb18030ToUtf16(std::string_view gb18030) {
  std::u16string text(gb18030.size(), u'\0');
  text.resize(Gb18030ToUtf16Into(gb18030, text.data()));
  return text;
}

int EncodeGb18030(char32_t codePoint, char* bytes) {
  auto putFour = [bytes](uint32_t code) {
    bytes[0] = static_cast<char>(code >> 24);
    bytes[1] = static_cast<char>(code >> 16);
    bytes[2] = static_cast<char>(code >> 8);
    bytes[3] = static_cast<char>(code);
    return 4;
  };
  if (codePoint < 0x80) {
    bytes[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint >= 0x10000 && codePoint <= 0x10FFFF) {
    // The supplementary planes map linearly onto the four-byte codes from 90 30 81 30.
    return putFour(FourByteCode(189000 + (codePoint - 0x10000)));
  }
  const Gb18030Tables& tables = Gb18030();
  uint32_t code = codePoint < 0x10000 ? tables.encodeBmp[codePoint] : 0;
  if (code == 0) code = tables.encodeBmp[kReplacement];
  if (code > 0xFFFF) return putFour(code);
  bytes[0] = static_cast<char>(code >> 8);
  bytes[1] = static_cast<char>(code);
  return 2;
}

std::string Utf16ToGb18030(std::u16string_view utf16) {
  std::string text;
  Gb18030Writer writer(text, utf16.size() * 2);
  DecodeUtf16(utf16, writer);
  return text;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string text;
  Utf16Writer writer(text, utf8.size());
  DecodeUtf8(utf8, writer);
  return text;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string text;
  Utf8Writer writer(text, utf16.size() * 2);
  DecodeUtf16(utf16, writer);
  return text;
}

size_t Gb18030CharLength(std::string_view text, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
  if (*p < 0x80) return 1;
  char32_t c;
  return DecodeNonAsciiGb18030(Gb18030(), p, reinterpret_cast<const unsigned char*>(text.data()) + text.size(), c);
}

size_t DecodeGb18030Char(std::string_view text, size_t at, char32_t& codePoint) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
  if (*p < 0x80) {
    codePoint = *p;
    return 1;
  }
  return DecodeNonAsciiGb18030(Gb18030(), p, reinterpret_cast<const unsigned char*>(text.data()) + text.size(),
                               codePoint);
}

bool HasNonAscii(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  return AsciiRun(p, p + bytes.size()) != bytes.size();
}

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80) {
      p += AsciiRun(p, end);
      continue;
    }
    char32_t c;
    const size_t length = DecodeNonAsciiUtf8(p, end, c);
    if (length == 1) return false;  // only a byte that forms no character is read alone
    p += length;
  }
  return true;
}

}  // namespace qoxa::platform
