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
void AppendGb18030CharAsUtf8(std::string& out, const char*& p, const char* end);
void AppendNameKeepingEscapes(std::string& out, const char* p, const char* end) {
  while (p < end) {
    if (*p != '\\') {
      AppendGb18030CharAsUtf8(out, p, end);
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

// The GB18030 character at p (ASCII or not) in UTF-8, as the conversions read it; moves p past it.
void AppendGb18030CharAsUtf8(std::string& out, const char*& p, const char* end) {
  if (static_cast<unsigned char>(*p) < 0x80) {
    out += *p++;
    return;
  }
  char32_t cp = 0;
  p += platform::DecodeGb18030Char(std::string_view(p, static_cast<size_t>(end - p)), 0, cp);
  AppendUtf8(out, cp);
}

// Appends the decoded content of the validated GB18030 string [p, end) (without its quotes) in
// UTF-8.
void AppendStringContent(std::string& out, const char* p, const char* end) {
  while (p < end) {
    if (*p == '\\') {
      AppendUtf8(out, ReadEscape(p, end));
    } else {
      AppendGb18030CharAsUtf8(out, p, end);
    }
  }
}

// Whether the bytes are ASCII without a backslash: a name that reads as written in UTF-8 too.
bool PlainAsciiName(std::string_view raw) {
  return std::all_of(raw.begin(), raw.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\\'; });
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

// GB18030 text written from the validated document: its characters as they are, decoded escapes
// encoded. The string grows geometrically and is lengthened a piece at a time, so only the bytes
// written are touched.
class Gb18030Out {
 public:
  explicit Gb18030Out(size_t expected) { text_.reserve(expected); }

  void Ascii(char c) {
    *Room(1) = c;
    ++length_;
  }
  void Run(const char* p, size_t n) {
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
      case U'"': return Run("\\\"", 2);
      case U'\\': return Run("\\\\", 2);
      case U'\b': return Run("\\b", 2);
      case U'\f': return Run("\\f", 2);
      case U'\n': return Run("\\n", 2);
      case U'\r': return Run("\\r", 2);
      case U'\t': return Run("\\t", 2);
      default: break;
    }
    if (cp < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      const char escape[6] = {'\\', 'u', '0', '0', kHex[cp >> 4], kHex[cp & 0xF]};
      return Run(escape, 6);
    }
    if (cp < 0x80) return Ascii(static_cast<char>(cp));
    Char(cp);
  }
  // The character of the GB18030 text at `at` (a byte of 0x80 and above), up to `end`: a character
  // the conversions read is copied as it is (every one is written back in the same bytes), a byte
  // that starts none is U+FFFD. Answers the byte after it.
  const char* Gb18030Char(const char* at, const char* end) {
    const size_t length = platform::Gb18030CharLength(std::string_view(at, static_cast<size_t>(end - at)), 0);
    if (length == 1) {
      Char(0xFFFD);
    } else {
      Run(at, length);
    }
    return at + length;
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
    if (p > run) out.Run(run, static_cast<size_t>(p - run));
    switch (KindOf(*p)) {
      case ByteKind::Quote: return p + 1;
      case ByteKind::Backslash:
        if constexpr (kAsJson) {
          out.JsonChar(ReadEscape(p, end));
        } else {
          out.Char(ReadEscape(p, end));
        }
        break;
      default: p = out.Gb18030Char(p, end); break;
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
    if (p > run) out.Run(run, static_cast<size_t>(p - run));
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
// character that would convert to a surrogate (no valid UTF-8), and a length the document's
// 32-bit offsets into the text can hold.
class GrammarCheck {
 public:
  explicit GrammarCheck(std::string_view text, StrictJsonShape* shape = nullptr)
      : text_(text), shape_(shape) {}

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
        if (open.empty()) return at_ == text_.size() && text_.size() < UINT32_MAX;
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
      // does a two-byte character (every lead and second byte of that form makes one), which is
      // never a surrogate. Counted in a local, which the compiler keeps in a register.
      size_t at = at_;
      for (;;) {
        while (at < size && kPlainInString[bytes[at]]) ++at;
        if (at + 1 >= size || bytes[at] < 0x81 || bytes[at] == 0xFF || bytes[at + 1] < 0x40 || bytes[at + 1] == 0x7F ||
            bytes[at + 1] == 0xFF)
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

 public:
  // After Matches answered false: where the check stopped, on or near the first byte that is not
  // strict JSON (the text's length when it ended too soon).
  size_t StoppedAt() const { return at_; }

 private:
  std::string_view text_;
  StrictJsonShape* shape_ = nullptr;
  size_t at_ = 0;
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
  // The grammar is checked first, which takes no memory: the copy is made only for a text it takes.
  if (!IsStrict(gb18030) || (step != nullptr && step->Cancelled())) return nullptr;
  auto copy = std::make_shared<const std::string>(gb18030);
  const std::string_view text = *copy;
  return Index(text, std::move(copy), step);
}

std::shared_ptr<const StrictJsonText> StrictJsonText::LoadShared(std::string_view gb18030,
                                                                 std::shared_ptr<const void> owner,
                                                                 const platform::ProgressStep* step) {
  if (!IsStrict(gb18030) || (step != nullptr && step->Cancelled())) return nullptr;
  return Index(gb18030, std::move(owner), step);
}

std::shared_ptr<const StrictJsonText> StrictJsonText::Index(std::string_view gb18030, std::shared_ptr<const void> owner,
                                                            const platform::ProgressStep* step) {
  auto doc = std::make_shared<StrictJsonText>();
  doc->text_ = gb18030;
  doc->owner_ = std::move(owner);
  doc->root_ = doc->SkipBlanks(0);
  doc->BuildContainerIndex();
  if (step != nullptr && step->Cancelled()) return nullptr;
  return doc;
}

void StrictJsonText::BuildContainerIndex() {
  // Every bracket byte of the text, inside strings too (where it may also be the second byte of
  // a character), bounds the number of containers: the index is made at its size at once, without
  // the copies and the unused half of tables that grow by doubling.
  const auto brackets =
      static_cast<size_t>(std::count(text_.begin(), text_.end(), '{') + std::count(text_.begin(), text_.end(), '['));
  openers_.reserve(brackets);
  closers_.reserve(brackets);
  nextAfter_.reserve(brackets);
  std::vector<uint32_t> open;  // positions in openers_ of the containers not yet closed
  const size_t n = text_.size();
  for (size_t i = root_; i < n; ++i) {
    switch (text_[i]) {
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
  while (at < text_.size() && IsBlank(text_[at])) ++at;
  return at;
}

size_t StrictJsonText::StringEnd(size_t openQuote) const {
  // No byte of a multi-byte character is a quote, so the first quote after the opening one closes
  // the string unless a backslash stands before it. That backslash may be an escape's or the
  // second byte of a character: only then are the characters read one by one from the start.
  const size_t quote = text_.find('"', openQuote + 1);
  if (text_[quote - 1] != '\\') return quote + 1;
  size_t at = openQuote + 1;
  for (;;) {
    const auto c = static_cast<unsigned char>(text_[at]);
    if (c == '"') return at + 1;
    if (c == '\\') {
      at += 2;
    } else if (c >= 0x80) {
      at += platform::Gb18030CharLength(text_, at);
    } else {
      ++at;
    }
  }
}

size_t StrictJsonText::FirstOpenerFrom(size_t at) const {
  return static_cast<size_t>(std::lower_bound(openers_.begin(), openers_.end(), static_cast<uint32_t>(at)) -
                             openers_.begin());
}

size_t StrictJsonText::SkipValue(size_t at, size_t& opener) const {
  const char c = text_[at];
  if (c == '"') return StringEnd(at);
  if (c == '{' || c == '[') {
    const size_t end = closers_[opener] + size_t{1};
    opener = nextAfter_[opener];
    return end;
  }
  // A number or a literal runs up to the next blank or structural byte.
  while (at < text_.size()) {
    const char b = text_[at];
    if (IsBlank(b) || b == ',' || b == ']' || b == '}') break;
    ++at;
  }
  return at;
}

size_t StrictJsonText::MemberValue(size_t object, std::string_view name, size_t& opener) const {
  ++opener;  // past the object's own opener
  std::string decoded;
  size_t at = SkipBlanks(object + 1);
  while (text_[at] == '"') {
    const size_t keyEnd = StringEnd(at);
    const std::string_view raw(text_.data() + at + 1, keyEnd - at - 2);
    // `name` is UTF-8: a name of ASCII without escapes is compared as it is, any other one decoded.
    bool same;
    if (PlainAsciiName(raw)) {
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
    if (text_[at] != ',') break;
    at = SkipBlanks(at + 1);
  }
  return kNone;
}

size_t StrictJsonText::Element(size_t array, uint64_t index, size_t& opener) const {
  ++opener;  // past the array's own opener
  size_t at = SkipBlanks(array + 1);
  if (text_[at] == ']') return kNone;
  for (;;) {
    if (index-- == 0) return at;
    at = SkipBlanks(SkipValue(at, opener));
    if (text_[at] != ',') return kNone;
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
            text_[at] != '[') {
          return kNone;
        }
        at = Element(at, index - indexBase, opener);
        segment.remove_prefix(close + 1);
      } else {
        // A name runs up to the next '[': after an index too, so "[1]name" is the member of the
        // element, as the zy dialect reads it.
        const std::string_view name = segment.substr(0, segment.find('['));
        at = text_[at] == '{' ? MemberValue(at, name, opener) : kNone;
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
  const char* const base = text_.data();
  const char* const documentEnd = base + text_.size();
  const char c = text_[at];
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
    if (at == kNone || (text_[at] != '{' && text_[at] != '[')) {  // a scalar or a string: whole
      out += TextOf(at);
      cursor.next = cursor.end = 0;
      return false;
    }
    size_t opener = FirstOpenerFrom(at);
    cursor.next = at;
    cursor.end = SkipValue(at, opener);
  }
  const char* const base = text_.data();
  const size_t span = std::min(bytes, cursor.end - cursor.next);
  Gb18030Out piece(span);
  const char* const p = base + cursor.next;
  cursor.next = static_cast<size_t>(WriteCompact(piece, p, base + cursor.end, p + span, base + text_.size()) - base);
  if (out.empty()) {
    out = piece.Take();
  } else {
    out += piece.Take();
  }
  return cursor.next < cursor.end;
}

}  // namespace qoxa::standins::detail
