#include "standins/StrictJsonText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <new>

#include "platform/CodePage.h"
#include "platform/Gb18030Tables.h"
#include "platform/HexDigit.h"
#include "platform/WorkProgress.h"
#include "standins/CometJson.h"

namespace qoxa::standins::detail {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The four hexadecimal digits at p of a validated \u escape.
char32_t Hex4(const char* p) {
  using platform::HexDigitValue;
  return static_cast<char32_t>(HexDigitValue(p[0]) << 12 | HexDigitValue(p[1]) << 8 | HexDigitValue(p[2]) << 4 |
                               HexDigitValue(p[3]));
}

// Decodes the escape sequence at p (p[0] is the backslash) of a validated string and moves p
// past it. A \u surrogate that does not form a pair becomes U+FFFD.
char32_t ReadEscape(const char*& p, const char* end) {
  const char kind = p[1];
  p += 2;
  switch (kind) {
    case 'b': return U'\b';
    case 'f': return U'\f';
    case 'n': return U'\n';
    case 'r': return U'\r';
    case 't': return U'\t';
    case 'u': break;
    default: return static_cast<unsigned char>(kind);  // " \ /
  }
  const char32_t unit = Hex4(p);
  p += 4;
  if (unit >= 0xDC00 && unit <= 0xDFFF) return 0xFFFD;
  if (unit < 0xD800 || unit > 0xDBFF) return unit;
  if (end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
    const char32_t low = Hex4(p + 2);
    if (low >= 0xDC00 && low <= 0xDFFF) {
      p += 6;
      return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return 0xFFFD;
}

// The name as the tree document and its paths write it: every escape decoded but those of units
// a text cannot hold (U+0000, a surrogate half without its partner), which stay as the six
// characters \u and four lower-case digits. [p, end) is a validated string without its quotes.
void AppendUtf8(std::string& out, char32_t cp);
void AppendNameKeepingEscapes(std::string& out, const char* p, const char* end) {
  while (p < end) {
    if (*p != '\\') {
      out += *p++;
      continue;
    }
    const char* const escape = p;
    const char32_t cp = ReadEscape(p, end);
    const bool kept = escape[1] == 'u' && (cp == 0 || (cp == 0xFFFD && p - escape == 6 && Hex4(escape + 2) != 0xFFFD));
    if (!kept) {
      AppendUtf8(out, cp);
      continue;
    }
    out += "\\u";
    for (int i = 2; i < 6; ++i) out += static_cast<char>(std::tolower(static_cast<unsigned char>(escape[i])));
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Appends the decoded content of the validated string [begin, end) (without its quotes) in UTF-8.
void AppendStringContent(std::string& out, const char* p, const char* end) {
  while (p < end) {
    const char* backslash = static_cast<const char*>(std::memchr(p, '\\', end - p));
    const char* runEnd = backslash ? backslash : end;
    out.append(p, runEnd);  // raw bytes of a valid string never need escaping
    p = runEnd;
    if (p == end) break;
    AppendUtf8(out, ReadEscape(p, end));
  }
}

// What a byte is to the writer below: a byte copied as it is (ASCII other than the quote and
// the backslash, and outside strings also other than blanks), or one that needs a look.
enum class ByteKind : unsigned char { Plain, Quote, Backslash, NonAscii, Blank };

constexpr std::array<ByteKind, 256> kByteKinds = [] {
  std::array<ByteKind, 256> kinds{};
  for (int b = 0x80; b < 0x100; ++b) kinds[b] = ByteKind::NonAscii;
  kinds['"'] = ByteKind::Quote;
  kinds['\\'] = ByteKind::Backslash;
  for (unsigned char b : {' ', '\t', '\n', '\r'}) kinds[b] = ByteKind::Blank;
  return kinds;
}();

inline ByteKind KindOf(char c) { return kByteKinds[static_cast<unsigned char>(c)]; }

// GB18030 text written straight from the validated UTF-8 document: the bytes converting the
// UTF-8 text afterwards would give, in one pass and without the intermediate text. The string
// grows geometrically and is lengthened a piece at a time, so only the bytes written are touched.
class Gb18030Out {
 public:
  explicit Gb18030Out(size_t expected) { text_.reserve(expected); }

  void Ascii(char c) {
    *Room(1) = c;
    ++length_;
  }
  void AsciiRun(const char* p, size_t n) {
    std::memcpy(Room(n), p, n);
    length_ += n;
  }
  void Char(char32_t cp) {
    char* at = Room(4);
    if (cp < 0x10000) {
      if (const uint32_t code = tables_.encodeBmp[cp]; code > 0xFF && code <= 0xFFFF) {  // a two-byte code
        at[0] = static_cast<char>(code >> 8);
        at[1] = static_cast<char>(code);
        length_ += 2;
        return;
      }
    }
    length_ += static_cast<size_t>(platform::EncodeGb18030(cp, at));
  }
  // A decoded character as JSON: only the quote, the backslash and the control characters are
  // escaped, the short forms where JSON has them.
  void JsonChar(char32_t cp) {
    switch (cp) {
      case U'"': return AsciiRun("\\\"", 2);
      case U'\\': return AsciiRun("\\\\", 2);
      case U'\b': return AsciiRun("\\b", 2);
      case U'\f': return AsciiRun("\\f", 2);
      case U'\n': return AsciiRun("\\n", 2);
      case U'\r': return AsciiRun("\\r", 2);
      case U'\t': return AsciiRun("\\t", 2);
      default: break;
    }
    if (cp < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      const char escape[6] = {'\\', 'u', '0', '0', kHex[cp >> 4], kHex[cp & 0xF]};
      return AsciiRun(escape, 6);
    }
    if (cp < 0x80) return Ascii(static_cast<char>(cp));
    Char(cp);
  }
  // The character of valid UTF-8 at p (a lead byte from 0xC2 up); answers the byte after it.
  const char* Utf8Char(const char* at) {
    const auto* p = reinterpret_cast<const unsigned char*>(at);
    if (p[0] < 0xE0) {
      Char((char32_t{p[0]} & 0x1F) << 6 | (p[1] & 0x3F));
      return at + 2;
    }
    if (p[0] < 0xF0) {
      Char((char32_t{p[0]} & 0x0F) << 12 | (char32_t{p[1]} & 0x3F) << 6 | (p[2] & 0x3F));
      return at + 3;
    }
    Char((char32_t{p[0]} & 0x07) << 18 | (char32_t{p[1]} & 0x3F) << 12 | (char32_t{p[2]} & 0x3F) << 6 | (p[3] & 0x3F));
    return at + 4;
  }
  std::string Take() {
    text_.resize(length_);
    return std::move(text_);
  }

 private:
  static constexpr size_t kPiece = 64 << 10;
  char* Room(size_t n) {
    if (text_.size() - length_ < n) [[unlikely]]
      Lengthen(n);
    return text_.data() + length_;
  }
  void Lengthen(size_t n) {
    if (text_.capacity() < length_ + n) text_.reserve(std::max(length_ + n, text_.capacity() + text_.capacity() / 2));
    text_.resize(std::min(text_.capacity(), length_ + std::max(n, kPiece)));
  }

  const platform::Gb18030Tables& tables_ = platform::Gb18030();
  std::string text_;
  size_t length_ = 0;  // bytes written; text_ may be longer, by room not yet written
};

// The content of the validated string whose first content byte is at p, in GB18030, decoded or
// re-escaped as JSON; answers the byte after its closing quote. `end` is the document's end.
template <bool kAsJson>
const char* WriteString(Gb18030Out& out, const char* p, const char* end) {
  for (;;) {
    const char* run = p;
    while (KindOf(*p) == ByteKind::Plain || *p == ' ') ++p;  // a space is no blank inside a string
    if (p > run) out.AsciiRun(run, static_cast<size_t>(p - run));
    switch (KindOf(*p)) {
      case ByteKind::Quote: return p + 1;
      case ByteKind::Backslash:
        if constexpr (kAsJson) {
          out.JsonChar(ReadEscape(p, end));
        } else {
          out.Char(ReadEscape(p, end));
        }
        break;
      default: p = out.Utf8Char(p); break;
    }
  }
}

// The compact form of the container text [p, end): everything outside strings except blanks,
// strings re-escaped (outside strings a valid document holds only ASCII). Stops at the first
// place outside a string at or after `stop`; answers where it stopped.
const char* WriteCompact(Gb18030Out& out, const char* p, const char* end, const char* stop, const char* documentEnd) {
  while (p < end && p < stop) {
    const char* run = p;
    while (p < end && KindOf(*p) == ByteKind::Plain) ++p;
    if (p > run) out.AsciiRun(run, static_cast<size_t>(p - run));
    if (p == end) break;
    if (*p == '"') {
      out.Ascii('"');
      p = WriteString<true>(out, p + 1, documentEnd);
      out.Ascii('"');
    } else {
      ++p;  // a blank
    }
  }
  return p;
}

// Parses the digits of an index suffix; false when they are not a plain decimal number.
bool ParseIndex(std::string_view digits, uint64_t& value) {
  if (digits.empty()) return false;
  value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

bool SkipDigits(std::string_view text, size_t& at) {
  const size_t start = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at > start;
}

bool MatchNumber(std::string_view text, size_t& at) {
  if (at < text.size() && text[at] == '-') ++at;
  if (at < text.size() && text[at] == '0') {
    ++at;
  } else if (!SkipDigits(text, at)) {
    return false;
  }
  if (at < text.size() && text[at] == '.' && !SkipDigits(text, ++at)) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!SkipDigits(text, at)) return false;
  }
  return true;
}

// The bytes that stand for themselves inside a string: ASCII from the space up, except the quote
// and the backslash.
constexpr auto kPlainInString = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// The JSON grammar of RFC 8259, checked without building a document and without recursion (nesting
// costs heap, not stack). Numbers of any magnitude and unpaired surrogate escapes are grammatical.
//
// The characters are read as the conversion to UTF-8 reads them (a multi-byte character may hold
// bytes that look like ASCII, such as a backslash, so string content is read character by
// character). Taken are exactly the texts whose UTF-8 form is one strict JSON value: outside
// strings only ASCII (a byte of 0x80 and above there is a character no JSON token holds), no
// character that would convert to a surrogate (no valid UTF-8), and a UTF-8 length the document's
// 32-bit offsets can hold.
class GrammarCheck {
 public:
  explicit GrammarCheck(std::string_view text, StrictJsonShape* shape = nullptr)
      : text_(text), shape_(shape), countsUtf8_(text.size() / 2 * 3 + 3 >= UINT32_MAX) {}

  bool Matches() {
    std::vector<bool> open;  // per open container: true for an object
    for (;;) {
      // A value is expected here.
      Blanks();
      if (at_ >= text_.size()) return false;
      const char c = text_[at_];
      if (c == '{' || c == '[') {
        if (shape_ != nullptr) shape_->depth = std::max(shape_->depth, open.size() + 1);
        ++at_;
        Blanks();
        if (at_ < text_.size() && text_[at_] == (c == '{' ? '}' : ']')) {
          ++at_;
        } else {
          open.push_back(c == '{');
          if (c == '{' && !MemberName()) return false;
          continue;
        }
      } else if (c == '"') {
        if (!String()) return false;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        if (!MatchNumber(text_, at_)) return false;
      } else if (!Literal()) {
        return false;
      }
      // After a value: close containers or go on to the next element or member.
      for (;;) {
        Blanks();
        if (open.empty()) return at_ == text_.size() && Utf8Length() < UINT32_MAX;
        if (at_ >= text_.size()) return false;
        const char next = text_[at_];
        if (next == ',') {
          ++at_;
          if (open.back() && !MemberName()) return false;
          break;
        }
        if (next != (open.back() ? '}' : ']')) return false;  // at_ stays on the offending byte
        ++at_;
        open.pop_back();
      }
    }
  }

 private:
  void Blanks() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
  }
  bool MemberName() {
    Blanks();
    const size_t quote = at_;
    if (at_ >= text_.size() || text_[at_] != '"' || !String()) return false;
    // A name that spells "__proto__" in any way is at least that long as written.
    if (shape_ != nullptr && at_ - quote >= 11) {
      const std::string_view name = text_.substr(quote, at_ - quote);
      if (name.find('\\') != std::string_view::npos || name.find("__proto__") != std::string_view::npos)
        shape_->escapedOrProtoName = true;
    }
    Blanks();
    if (at_ >= text_.size() || text_[at_] != ':') return false;
    ++at_;
    return true;
  }
  bool Literal() {
    static constexpr std::string_view kLiterals[] = {"true", "false", "null"};
    for (const std::string_view literal : kLiterals) {
      if (text_.substr(at_, literal.size()) == literal) {
        at_ += literal.size();
        return true;
      }
    }
    return false;
  }
  // The string whose opening quote is at at_.
  bool String() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    const size_t size = text_.size();
    for (++at_; at_ < size;) {
      // Plain ASCII (no control character, quote or backslash) needs no look of its own; nor
      // does a two-byte character, which is never a surrogate, unless the text is long enough
      // for its UTF-8 length to matter (a GB18030 character is at most 1.5 times as long in
      // UTF-8). Counted in a local, which the compiler keeps in a register.
      size_t at = at_;
      for (;;) {
        while (at < size && kPlainInString[bytes[at]]) ++at;
        if (countsUtf8_ || at + 1 >= size || bytes[at] < 0x81 || bytes[at] == 0xFF || bytes[at + 1] < 0x40 ||
            bytes[at + 1] == 0x7F || bytes[at + 1] == 0xFF)
          break;
        at += 2;
      }
      at_ = at;
      if (at_ >= size) break;
      const unsigned char c = bytes[at_];
      if (c >= 0x80) {
        char32_t cp = 0;
        const size_t length = platform::DecodeGb18030Char(text_, at_, cp);
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        // The UTF-8 length beyond one byte a byte, counted for the characters that change it.
        const size_t utf8 = cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        utf8Length_ += utf8;
        asciiCounted_ += length;
        at_ += length;
        continue;
      }
      if (c < 0x20) return false;  // at_ stays on the control character
      ++at_;
      if (c == '"') return true;
      if (c != '\\') continue;
      if (at_ >= text_.size()) return false;
      const char kind = text_[at_++];
      if (kind == 'u') {
        for (int k = 0; k < 4; ++k) {
          if (at_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[at_++]))) return false;
        }
      } else if (std::string_view("\"\\/bfnrt").find(kind) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }

  uint64_t Utf8Length() const { return countsUtf8_ ? utf8Length_ + (text_.size() - asciiCounted_) : 0; }

 public:
  // After Matches answered false: where the check stopped, on or near the first byte that is not
  // strict JSON (the text's length when it ended too soon).
  size_t StoppedAt() const { return at_; }

 private:
  std::string_view text_;
  StrictJsonShape* shape_ = nullptr;
  // Whether the text may be long enough in UTF-8 to reach the bound: only then are the UTF-8
  // lengths of its characters counted.
  bool countsUtf8_ = true;
  size_t at_ = 0;
  // The UTF-8 length of the multi-byte characters read, and how many bytes of the text they took
  // (every other byte is ASCII and keeps its length).
  uint64_t utf8Length_ = 0;
  size_t asciiCounted_ = 0;
};

}  // namespace

bool StrictJsonText::IsStrict(std::string_view gb18030, StrictJsonShape* shape) {
  return GrammarCheck(gb18030, shape).Matches();
}

std::optional<size_t> StrictJsonText::NotStrictAt(std::string_view gb18030) {
  GrammarCheck check(gb18030);
  if (check.Matches()) return std::nullopt;
  return std::min(check.StoppedAt(), gb18030.size());
}

std::shared_ptr<const StrictJsonText> StrictJsonText::Load(std::string_view gb18030,
                                                           const platform::ProgressStep* step) {
  const auto cancelled = [step] { return step != nullptr && step->Cancelled(); };
  // The grammar is checked on the text as it is, which takes no memory: a document is made only
  // for a text it takes (whose UTF-8 form the 32-bit offsets of the container index can hold).
  if (!IsStrict(gb18030) || cancelled()) return nullptr;
  auto doc = std::make_shared<StrictJsonText>();
  doc->utf8_ = platform::Gb18030ToUtf8(gb18030);
  if (cancelled()) return nullptr;
  doc->root_ = doc->SkipBlanks(0);
  doc->BuildContainerIndex();
  if (cancelled()) return nullptr;
  return doc;
}

void StrictJsonText::BuildContainerIndex() {
  // Every bracket byte of the text, inside strings too, bounds the number of containers (UTF-8
  // holds no ASCII byte inside a character): the index is made at its size at once, without the
  // copies and the unused half of tables that grow by doubling.
  const auto brackets =
      static_cast<size_t>(std::count(utf8_.begin(), utf8_.end(), '{') + std::count(utf8_.begin(), utf8_.end(), '['));
  openers_.reserve(brackets);
  closers_.reserve(brackets);
  nextAfter_.reserve(brackets);
  std::vector<uint32_t> open;  // positions in openers_ of the containers not yet closed
  const size_t n = utf8_.size();
  for (size_t i = root_; i < n; ++i) {
    switch (utf8_[i]) {
      case '"': i = StringEnd(i) - 1; break;
      case '{':
      case '[':
        open.push_back(static_cast<uint32_t>(openers_.size()));
        openers_.push_back(static_cast<uint32_t>(i));
        closers_.push_back(0);
        nextAfter_.push_back(0);
        break;
      case '}':
      case ']':
        closers_[open.back()] = static_cast<uint32_t>(i);
        nextAfter_[open.back()] = static_cast<uint32_t>(openers_.size());
        open.pop_back();
        break;
      default: break;
    }
  }
}

size_t StrictJsonText::SkipBlanks(size_t at) const {
  while (at < utf8_.size() && IsBlank(utf8_[at])) ++at;
  return at;
}

size_t StrictJsonText::StringEnd(size_t openQuote) const {
  const char* const begin = utf8_.data();
  const char* const end = begin + utf8_.size();
  const char* p = begin + openQuote + 1;
  for (;;) {
    const char* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)));
    // A quote preceded by an odd run of backslashes is escaped.
    const char* q = quote;
    while (q > p && q[-1] == '\\') --q;
    if ((quote - q) % 2 == 0) return static_cast<size_t>(quote - begin) + 1;
    p = quote + 1;
  }
}

size_t StrictJsonText::FirstOpenerFrom(size_t at) const {
  return static_cast<size_t>(std::lower_bound(openers_.begin(), openers_.end(), static_cast<uint32_t>(at)) -
                             openers_.begin());
}

size_t StrictJsonText::SkipValue(size_t at, size_t& opener) const {
  const char c = utf8_[at];
  if (c == '"') return StringEnd(at);
  if (c == '{' || c == '[') {
    const size_t end = closers_[opener] + size_t{1};
    opener = nextAfter_[opener];
    return end;
  }
  // A number or a literal runs up to the next blank or structural byte.
  while (at < utf8_.size()) {
    const char b = utf8_[at];
    if (IsBlank(b) || b == ',' || b == ']' || b == '}') break;
    ++at;
  }
  return at;
}

size_t StrictJsonText::MemberValue(size_t object, std::string_view name, size_t& opener) const {
  ++opener;  // past the object's own opener
  std::string decoded;
  size_t at = SkipBlanks(object + 1);
  while (utf8_[at] == '"') {
    const size_t keyEnd = StringEnd(at);
    const std::string_view raw(utf8_.data() + at + 1, keyEnd - at - 2);
    bool same;
    if (raw.find('\\') == std::string_view::npos) {
      same = raw == name;
    } else {
      decoded.clear();
      AppendStringContent(decoded, raw.data(), raw.data() + raw.size());
      same = decoded == name;
      // A name holding U+0000 or a lone surrogate half is also found as the tree writes it,
      // with those escapes as written.
      if (!same && name.find("\\u") != std::string_view::npos) {
        decoded.clear();
        AppendNameKeepingEscapes(decoded, raw.data(), raw.data() + raw.size());
        same = decoded == name;
      }
    }
    const size_t value = SkipBlanks(SkipBlanks(keyEnd) + 1);  // past the colon
    if (same) return value;
    at = SkipBlanks(SkipValue(value, opener));
    if (utf8_[at] != ',') break;
    at = SkipBlanks(at + 1);
  }
  return kNone;
}

size_t StrictJsonText::Element(size_t array, uint64_t index, size_t& opener) const {
  ++opener;  // past the array's own opener
  size_t at = SkipBlanks(array + 1);
  if (utf8_[at] == ']') return kNone;
  for (;;) {
    if (index-- == 0) return at;
    at = SkipBlanks(SkipValue(at, opener));
    if (utf8_[at] != ',') return kNone;
    at = SkipBlanks(at + 1);
  }
}

size_t StrictJsonText::Walk(size_t from, std::string_view gb18030Path, unsigned indexBase) const {
  const std::string path = platform::Gb18030ToUtf8(gb18030Path);  // UTF-8 has no '.' or '[' inside characters
  size_t at = from;
  size_t opener = FirstOpenerFrom(from);
  std::string_view rest = path;
  while (at != kNone) {
    const size_t dot = rest.find('.');
    std::string_view segment = rest.substr(0, dot);
    while (at != kNone && !segment.empty()) {
      if (segment[0] == '[') {
        const size_t close = segment.find(']');
        uint64_t index = 0;
        if (close == std::string_view::npos || !ParseIndex(segment.substr(1, close - 1), index) || index < indexBase ||
            utf8_[at] != '[') {
          return kNone;
        }
        at = Element(at, index - indexBase, opener);
        segment.remove_prefix(close + 1);
      } else {
        // A name runs up to the next '[': after an index too, so "[1]name" is the member of the
        // element, as the zy dialect reads it.
        const std::string_view name = segment.substr(0, segment.find('['));
        at = utf8_[at] == '{' ? MemberValue(at, name, opener) : kNone;
        segment.remove_prefix(name.size());
      }
    }
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  return at;
}

std::string StrictJsonText::TextOf(size_t at) const {
  if (at == kNone) return {};
  const char* const base = utf8_.data();
  const char* const documentEnd = base + utf8_.size();
  const char c = utf8_[at];
  if (c == '"') {
    Gb18030Out out(StringEnd(at) - at);
    WriteString<false>(out, base + at + 1, documentEnd);
    return out.Take();
  }
  if (c == '{' || c == '[') {
    // Compact form (see WriteCompact).
    size_t opener = FirstOpenerFrom(at);
    const char* const end = base + SkipValue(at, opener);
    Gb18030Out out(static_cast<size_t>(end - base) - at);
    WriteCompact(out, base + at, end, end, documentEnd);
    return out.Take();
  }
  size_t noOpener = 0;  // a scalar passes no container: its token is ASCII
  return std::string(base + at, base + SkipValue(at, noOpener));
}

bool StrictJsonText::TextPieceOf(size_t at, size_t bytes, TextCursor& cursor, std::string& out) const {
  if (cursor.next == kNone) {
    if (at == kNone || (utf8_[at] != '{' && utf8_[at] != '[')) {  // a scalar or a string: whole
      out += TextOf(at);
      cursor.next = cursor.end = 0;
      return false;
    }
    size_t opener = FirstOpenerFrom(at);
    cursor.next = at;
    cursor.end = SkipValue(at, opener);
  }
  const char* const base = utf8_.data();
  const size_t span = std::min(bytes, cursor.end - cursor.next);
  Gb18030Out piece(span);
  const char* const p = base + cursor.next;
  cursor.next = static_cast<size_t>(WriteCompact(piece, p, base + cursor.end, p + span, base + utf8_.size()) - base);
  if (out.empty()) {
    out = piece.Take();
  } else {
    out += piece.Take();
  }
  return cursor.next < cursor.end;
}

}  // namespace qoxa::standins::detail
