#include "scripthost/JyNativeJson.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/CodePage.h"
#include "scripthost/JyNumberText.h"
#include "scripthost/protocol/JsonTextEscapes.h"

namespace qoxa::script {
namespace {

// The engine's writer refuses values nested deeper than its stack allows; within this depth it
// surely writes them (and its reader surely reads texts nested within kTextDepthLimit).
constexpr size_t kValueDepthLimit = 512;
constexpr size_t kTextDepthLimit = 10000;
// The largest array index: names that spell 0 ... 2^32 - 2 are index-like.
constexpr uint64_t kLargestIndex = 4294967294u;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reading a strict JSON text in GB18030: outside strings only ASCII; inside strings a byte of 0x80
// and above starts a character of one, two or four bytes, whose later bytes may look like ASCII.
class TextReader {
 public:
  explicit TextReader(std::string_view text) : t_(text) {}

  std::string_view Text() const { return t_; }

  size_t SkipBlanks(size_t at) const {
    while (at < t_.size() && IsBlank(t_[at])) ++at;
    return at;
  }

  // The offset just after the string whose opening quote is at `open`.
  size_t StringEnd(size_t open) const {
    // No character's later byte is a quote, so the first quote after the opening one closes the
    // string unless a backslash stands before it; only then are the characters read one by one.
    const size_t quote = t_.find('"', open + 1);
    if (quote == std::string_view::npos) return t_.size();
    if (t_[quote - 1] != '\\') return quote + 1;
    return StringEndByCharacters(open);
  }

  size_t StringEndByCharacters(size_t open) const {
    size_t at = open + 1;
    const size_t n = t_.size();
    while (at < n) {
      const auto c = static_cast<unsigned char>(t_[at]);
      if (c == '"') return at + 1;
      if (c == '\\') {
        at += 2;
      } else if (c >= 0x80) {
        at += platform::Gb18030CharLength(t_, at);
      } else {
        ++at;
      }
    }
    return n;
  }

  // The offset just after the value at `at`.
  size_t ValueEnd(size_t at) const {
    const char c = t_[at];
    if (c == '"') return StringEnd(at);
    if (c != '{' && c != '[') {
      while (at < t_.size() && t_[at] != ',' && t_[at] != '}' && t_[at] != ']' && !IsBlank(t_[at])) ++at;
      return at;
    }
    size_t depth = 0;
    const size_t n = t_.size();
    while (at < n) {
      const char b = t_[at];
      if (b == '"') {
        at = StringEnd(at);
        continue;
      }
      if (b == '{' || b == '[') {
        ++depth;
      } else if (b == '}' || b == ']') {
        if (--depth == 0) return at + 1;
      }
      ++at;
    }
    return n;
  }

  // After a value or a member ending at `at`: the start of the next one, or kNone at the closer.
  static constexpr size_t kNone = static_cast<size_t>(-1);
  size_t NextItem(size_t at) const {
    at = SkipBlanks(at);
    if (at >= t_.size() || t_[at] != ',') return kNone;
    return SkipBlanks(at + 1);
  }
  // The first item of the container opened at `open`, or kNone when it is empty.
  size_t FirstItem(size_t open) const {
    const size_t at = SkipBlanks(open + 1);
    return at < t_.size() && (t_[at] == '}' || t_[at] == ']') ? kNone : at;
  }
  // The member whose name starts at `name`: the value's offset.
  size_t MemberValue(size_t name) const {
    size_t at = SkipBlanks(StringEnd(name));
    return SkipBlanks(at + 1);  // past ':'
  }

  // The characters of the string whose opening quote is at `open`, escapes decoded, as the
  // script holds them (UTF-16, unpaired surrogates kept).
  void Decode(size_t open, std::u16string& out) const {
    out.clear();
    size_t at = open + 1;
    const size_t n = t_.size();
    while (at < n) {
      const auto c = static_cast<unsigned char>(t_[at]);
      if (c == '"') return;
      if (c >= 0x80) {
        char32_t cp = 0;
        at += platform::DecodeGb18030Char(t_, at, cp);
        AppendCodePoint(cp, out);
        continue;
      }
      if (c != '\\') {
        out += static_cast<char16_t>(c);
        ++at;
        continue;
      }
      const char kind = at + 1 < n ? t_[at + 1] : '\0';
      at += 2;
      switch (kind) {
        case 'b': out += u'\b'; break;
        case 'f': out += u'\f'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'u': {
          unsigned value = 0;
          std::from_chars(t_.data() + at, t_.data() + std::min(at + 4, n), value, 16);
          out += static_cast<char16_t>(value);
          at += 4;
          break;
        }
        default: out += static_cast<char16_t>(kind); break;  // " \ /
      }
    }
  }

  static void AppendCodePoint(char32_t cp, std::u16string& out) {
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }

 private:
  std::string_view t_;
};

// The value of a name that spells an array index, or -1.
int64_t IndexOfName(std::u16string_view name) {
  if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == u'0')) return -1;
  uint64_t value = 0;
  for (char16_t c : name) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value <= kLargestIndex ? static_cast<int64_t>(value) : -1;
}

// ---- Writing values as the engine's JSON writer does ----

// A string's JSON text: the writer's escapes, then the classic ones (JsonTextFromEngine).
void AppendQuoted(std::u16string_view chars, std::u16string& scratch, std::string& out) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  scratch.clear();
  scratch += u'"';
  const size_t n = chars.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = chars[i];
    switch (c) {
      case u'"': scratch += u"\\\""; continue;
      case u'\\': scratch += u"\\\\"; continue;
      case u'\b': scratch += u"\\b"; continue;
      case u'\f': scratch += u"\\f"; continue;
      case u'\n': scratch += u"\\n"; continue;
      case u'\r': scratch += u"\\r"; continue;
      case u'\t': scratch += u"\\t"; continue;
      default: break;
    }
    bool escape = c < 0x20;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < n && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
        scratch += c;
        scratch += chars[++i];
        continue;
      }
      escape = true;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      escape = true;
    }
    if (escape) {
      const char16_t unit[6] = {u'\\', u'u', kHex[c >> 12], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
      scratch.append(unit, 6);
    } else {
      scratch += c;
    }
  }
  scratch += u'"';
  out += JsonTextFromEngine(scratch);
}

// A string written as it stands when it is plain ASCII that needs no escape.
bool AppendPlainString(std::string_view text, size_t open, size_t end, std::string& out) {
  for (size_t i = open + 1; i + 1 < end; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\' || c >= 0x7F) return false;
  }
  out.append(text.substr(open, end - open));
  return true;
}

// ---- The path ----

struct Step {
  std::u16string name;  // the property name (an index written in decimal)
};

bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$'; }
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The string literal whose opening quote is at `at` (the quote is ' or "): its value, and `at`
// just after its closing quote. False for what this reading does not settle.
bool ReadLiteral(std::string_view path, size_t& at, std::u16string& value) {
  const char quote = path[at++];
  while (at < path.size()) {
    const auto c = static_cast<unsigned char>(path[at]);
    if (c >= 0x80) {
      char32_t cp = 0;
      at += platform::DecodeGb18030Char(path, at, cp);
      if (cp == 0x2028 || cp == 0x2029) return false;
      TextReader::AppendCodePoint(cp, value);
      continue;
    }
    ++at;
    if (c == static_cast<unsigned char>(quote)) return true;
    if (c == '\n' || c == '\r') return false;
    if (c != '\\') {
      value += static_cast<char16_t>(c);
      continue;
    }
    if (at >= path.size()) return false;
    const char kind = path[at++];
    switch (kind) {
      case '\\':
      case '\'':
      case '"': value += static_cast<char16_t>(kind); break;
      case 'n': value += u'\n'; break;
      case 'r': value += u'\r'; break;
      case 't': value += u'\t'; break;
      case 'b': value += u'\b'; break;
      case 'f': value += u'\f'; break;
      case 'v': value += u'\v'; break;
      case 'u': {
        if (at + 4 > path.size()) return false;
        unsigned unit = 0;
        for (int k = 0; k < 4; ++k) {
          const int digit = HexValue(path[at++]);
          if (digit < 0) return false;
          unit = unit * 16 + static_cast<unsigned>(digit);
        }
        value += static_cast<char16_t>(unit);
        break;
      }
      default: return false;
    }
  }
  return false;
}

// The steps of a path of plain member accesses: "a", "a.b", "[2]", "['x y']", "a[0].b['c']".
std::optional<std::vector<Step>> ReadPath(std::string_view path) {
  std::vector<Step> steps;
  size_t at = 0;
  const size_t n = path.size();
  while (at < n) {
    Step step;
    if (path[at] == '[') {
      ++at;
      if (at < n && (path[at] == '\'' || path[at] == '"')) {
        if (!ReadLiteral(path, at, step.name)) return std::nullopt;
      } else {
        const size_t start = at;
        while (at < n && path[at] >= '0' && path[at] <= '9') ++at;
        const std::string_view digits = path.substr(start, at - start);
        if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
        step.name.assign(digits.begin(), digits.end());
        if (IndexOfName(step.name) < 0) return std::nullopt;
      }
      if (at >= n || path[at] != ']') return std::nullopt;
      ++at;
    } else {
      if (path[at] == '.') {
        if (steps.empty() && at == 0) return std::nullopt;  // "da..x"
        ++at;
      } else if (at != 0) {
        return std::nullopt;
      }
      if (at >= n || !IsIdentifierStart(path[at])) return std::nullopt;
      const size_t start = at;
      while (at < n && IsIdentifierPart(path[at])) ++at;
      step.name.assign(path.begin() + static_cast<std::ptrdiff_t>(start),
                       path.begin() + static_cast<std::ptrdiff_t>(at));
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

// ---- The walk and the writer ----

// The value of the member named `name` of the object at `object` (the last of that name), or kNone.
size_t MemberNamed(const TextReader& reader, size_t object, std::u16string_view name, std::u16string& scratch) {
  size_t found = TextReader::kNone;
  for (size_t item = reader.FirstItem(object); item != TextReader::kNone;) {
    reader.Decode(item, scratch);
    const size_t value = reader.MemberValue(item);
    if (scratch == name) found = value;
    item = reader.NextItem(reader.ValueEnd(value));
  }
  return found;
}

size_t ElementAt(const TextReader& reader, size_t array, uint64_t index) {
  size_t item = reader.FirstItem(array);
  for (uint64_t i = 0; item != TextReader::kNone && i < index; ++i) item = reader.NextItem(reader.ValueEnd(item));
  return item;
}

// The ends of every container inside a value, found in one pass, so that writing a value reads
// each byte a bounded number of times however deep it nests. Offsets are kept relative to the
// value's start in 32 bits; a value of 4 GB or more is read without the index.
class ContainerEnds {
 public:
  ContainerEnds(const TextReader& reader, size_t start) : start_(start) {
    const std::string_view text = reader.Text();
    if (text[start] != '{' && text[start] != '[') {
      end_ = reader.ValueEnd(start);
      return;
    }
    std::vector<uint32_t> open;
    bool indexed = true;
    size_t depth = 0;
    for (size_t at = start; at < text.size();) {
      const char c = text[at];
      if (c == '"') {
        at = reader.StringEnd(at);
        continue;
      }
      if (indexed && at - start >= UINT32_MAX) {
        indexed = false;
        std::vector<uint32_t>().swap(opens_);
        std::vector<uint32_t>().swap(ends_);
      }
      if (c == '{' || c == '[') {
        maxDepth_ = std::max(maxDepth_, ++depth);
        if (indexed) {
          open.push_back(static_cast<uint32_t>(opens_.size()));
          opens_.push_back(static_cast<uint32_t>(at - start));
          ends_.push_back(0);
        }
      } else if (c == '}' || c == ']') {
        if (indexed) {
          ends_[open.back()] = static_cast<uint32_t>(at + 1 - start);
          open.pop_back();
        }
        if (--depth == 0) {
          end_ = at + 1;
          return;
        }
      }
      ++at;
    }
    end_ = text.size();
  }

  // The offset just after the value the ends are of, and its deepest nesting of containers.
  size_t ValueEnd() const { return end_; }
  size_t MaxDepth() const { return maxDepth_; }
  // The value now starts at `start` (a copy of its text).
  void MoveTo(size_t start) {
    end_ = end_ - start_ + start;
    start_ = start;
  }

  // The offset just after the value at `at` (inside the value the ends are of).
  size_t End(const TextReader& reader, size_t at) const {
    if (!opens_.empty()) {
      const char c = reader.Text()[at];
      if (c == '{' || c == '[') {
        const auto found = std::lower_bound(opens_.begin(), opens_.end(), static_cast<uint32_t>(at - start_));
        return start_ + ends_[static_cast<size_t>(found - opens_.begin())];
      }
    }
    return reader.ValueEnd(at);
  }

 private:
  size_t start_;
  size_t end_ = 0;
  size_t maxDepth_ = 0;
  std::vector<uint32_t> opens_;
  std::vector<uint32_t> ends_;
};

// The members of an object in the order the writer lists them, with the value each name has.
struct Member {
  size_t name;   // the offset of the name's opening quote
  size_t value;  // the offset of its (last) value
};

// A member name in a form that compares as the script's name does: a name of ASCII characters as
// those bytes (written plainly, or decoded when it has escapes); any other name as its UTF-16 units
// after a byte 0xFF, which no ASCII name holds.
class MemberNames {
 public:
  void Clear() {
    arena_.clear();
    places_.clear();
  }
  void Add(const TextReader& reader, size_t open, std::u16string& scratch) {
    const std::string_view text = reader.Text();
    const size_t end = reader.StringEnd(open) - 1;  // the closing quote
    bool plain = true;
    for (size_t i = open + 1; i < end && plain; ++i)
      plain = text[i] != '\\' && static_cast<unsigned char>(text[i]) < 0x80;
    if (plain) {
      places_.push_back({false, open + 1, end - open - 1});
      return;
    }
    reader.Decode(open, scratch);
    const size_t from = arena_.size();
    if (std::all_of(scratch.begin(), scratch.end(), [](char16_t c) { return c < 0x80; })) {
      for (char16_t c : scratch) arena_ += static_cast<char>(c);
    } else {
      arena_ += '\xFF';
      for (char16_t c : scratch) {
        arena_ += static_cast<char>(c >> 8);
        arena_ += static_cast<char>(c & 0xFF);
      }
    }
    places_.push_back({true, from, arena_.size() - from});
  }
  // Valid until the next Add.
  std::string_view At(std::string_view text, size_t i) const {
    const Place& place = places_[i];
    return (place.inArena ? std::string_view(arena_) : text).substr(place.from, place.size);
  }
  size_t Size() const { return places_.size(); }

 private:
  struct Place {
    bool inArena;
    size_t from;
    size_t size;
  };
  std::string arena_;
  std::vector<Place> places_;
};

// The value of a name that spells an array index, or -1.
int64_t IndexOfName(std::string_view name) {
  if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == '0')) return -1;
  uint64_t value = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= kLargestIndex ? static_cast<int64_t>(value) : -1;
}

void OrderedMembers(const TextReader& reader, const ContainerEnds& ends, size_t object, std::vector<Member>& members,
                    MemberNames& names, std::u16string& scratch) {
  const std::string_view text = reader.Text();
  members.clear();
  names.Clear();
  for (size_t item = reader.FirstItem(object); item != TextReader::kNone;) {
    const size_t value = reader.MemberValue(item);
    members.push_back({item, value});
    names.Add(reader, item, scratch);
    item = reader.NextItem(ends.End(reader, value));
  }
  bool plain = true;  // no index-like name: the document order holds
  for (size_t i = 0; i < members.size() && plain; ++i) plain = IndexOfName(names.At(text, i)) < 0;
  // A repeated name keeps its first place and takes its last value.
  std::vector<bool> keep(members.size(), true);
  bool repeated = false;
  const auto repeatOf = [&](size_t place, size_t i) {
    members[place].value = members[i].value;
    keep[i] = false;
    repeated = true;
  };
  if (members.size() <= 16) {
    for (size_t i = 1; i < members.size(); ++i) {
      for (size_t place = 0; place < i; ++place) {
        if (keep[place] && names.At(text, place) == names.At(text, i)) {
          repeatOf(place, i);
          break;
        }
      }
    }
  } else {
    std::unordered_map<std::string_view, size_t> first;
    first.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
      const auto [place, added] = first.emplace(names.At(text, i), i);
      if (!added) repeatOf(place->second, i);
    }
  }
  if (plain && !repeated) return;
  std::vector<Member> named;
  std::vector<std::pair<int64_t, Member>> byIndex;
  for (size_t i = 0; i < members.size(); ++i) {
    if (!keep[i]) continue;
    const int64_t index = IndexOfName(names.At(text, i));
    if (index >= 0) {
      byIndex.emplace_back(index, members[i]);
    } else {
      named.push_back(members[i]);
    }
  }
  std::sort(byIndex.begin(), byIndex.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  members.clear();
  for (const auto& entry : byIndex) members.push_back(entry.second);
  members.insert(members.end(), named.begin(), named.end());
}

class Writer {
 public:
  // Writes the value at `at` of `reader`'s text, whose container ends are `ends`.
  Writer(const TextReader& reader, ContainerEnds ends, size_t at)
      : reader_(reader), text_(reader.Text()), ends_(std::move(ends)), at_(at) {}

  // Whether the engine's writer surely takes the value: it is not nested too deep.
  bool Certain() const { return ends_.MaxDepth() <= kValueDepthLimit; }

  // Appends the value's JSON text until `out` has grown by at least `bytes` (ending between two
  // values) or the text is complete; true while more follows.
  bool Next(std::string& out, size_t bytes) {
    const size_t stop = out.size() + std::min(bytes, std::numeric_limits<size_t>::max() - out.size());
    if (!started_) {
      started_ = true;
      if (!Open(at_, out)) {
        AppendScalar(at_, out);
        return false;
      }
    }
    while (!frames_.empty() && out.size() < stop) {
      Frame& frame = frames_.back();
      size_t value = TextReader::kNone;
      if (frame.object) {
        if (frame.next == frame.members.size()) {
          out += '}';
          frames_.pop_back();
          continue;
        }
        if (frame.next > 0) out += ',';
        const Member member = frame.members[frame.next++];
        AppendName(member.name, out);
        out += ':';
        value = member.value;
      } else {
        if (frame.next == TextReader::kNone) {
          out += ']';
          frames_.pop_back();
          continue;
        }
        if (!frame.first) out += ',';
        frame.first = false;
        value = frame.next;
        frame.next = reader_.NextItem(ends_.End(reader_, value));
      }
      if (!Open(value, out)) AppendScalar(value, out);
    }
    return !frames_.empty();
  }

 private:
  struct Frame {
    bool object = false;
    bool first = true;
    size_t next = TextReader::kNone;  // an array's next element; an object's next member
    std::vector<Member> members;
  };

  // Starts writing a container; false for a scalar.
  bool Open(size_t at, std::string& out) {
    const char c = text_[at];
    if (c != '{' && c != '[') return false;
    Frame frame;
    frame.object = c == '{';
    out += c;
    if (frame.object) {
      OrderedMembers(reader_, ends_, at, frame.members, names_, scratch_);
      frame.next = 0;
    } else {
      frame.next = reader_.FirstItem(at);
    }
    frames_.push_back(std::move(frame));
    return true;
  }

  void AppendName(size_t open, std::string& out) {
    const size_t end = reader_.StringEnd(open);
    if (AppendPlainString(text_, open, end, out)) return;
    reader_.Decode(open, scratch_);
    AppendQuoted(scratch_, quoted_, out);
  }

  void AppendScalar(size_t at, std::string& out) {
    switch (text_[at]) {
      case '"': AppendName(at, out); return;
      case 't': out += "true"; return;
      case 'f': out += "false"; return;
      case 'n': out += "null"; return;
      default: AppendScriptNumberToken(text_.substr(at, reader_.ValueEnd(at) - at), out); return;
    }
  }

  const TextReader& reader_;
  std::string_view text_;
  std::vector<Frame> frames_;
  ContainerEnds ends_;
  size_t at_;
  bool started_ = false;
  MemberNames names_;
  std::u16string scratch_;
  std::u16string quoted_;
};

}  // namespace

namespace {
std::atomic<bool> nativeAnswers{true};
}  // namespace

void SetJyNativeAnswers(bool on) { nativeAnswers = on; }

namespace {

// The bytes outside strings that JyNativeTakesText looks at.
constexpr auto kStructural = [] {
  std::array<bool, 256> structural{};
  for (const char c : std::string_view("\"{}[],")) structural[static_cast<unsigned char>(c)] = true;
  return structural;
}();

}  // namespace

bool JyNativeTakesText(std::string_view strictJson) {
  if (!nativeAnswers) return false;
  const TextReader reader(strictJson);
  const size_t root = reader.SkipBlanks(0);
  if (root >= strictJson.size() || (strictJson[root] != '{' && strictJson[root] != '[')) return false;
  // One pass: the depth of nesting, and every member name that could spell "__proto__".
  std::vector<bool> inObject;
  bool nameNext = false;  // the next string is a member name
  std::u16string scratch;
  const size_t n = strictJson.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(strictJson.data());
  for (size_t at = root; at < n;) {
    // Numbers, literals, blanks and colons change nothing here.
    while (at < n && !kStructural[bytes[at]]) ++at;
    if (at >= n) break;
    const char c = strictJson[at];
    if (c == '"') {
      const size_t end = reader.StringEnd(at);
      if (nameNext) {
        const std::string_view raw = strictJson.substr(at, end - at);
        if (raw.find("__proto__") != std::string_view::npos || raw.find('\\') != std::string_view::npos) {
          reader.Decode(at, scratch);
          if (scratch == u"__proto__") return false;
        }
        nameNext = false;
      }
      at = end;
      continue;
    }
    if (c == '{' || c == '[') {
      inObject.push_back(c == '{');
      nameNext = c == '{';
      if (inObject.size() > kTextDepthLimit) return false;
    } else if (c == '}' || c == ']') {
      if (!inObject.empty()) inObject.pop_back();
    } else if (c == ',') {
      nameNext = !inObject.empty() && inObject.back();
    }
    ++at;
  }
  return true;
}

bool JyNativeTakesTextOfDepth(std::string_view strictJson, size_t depth) {
  if (!nativeAnswers) return false;
  const size_t root = TextReader(strictJson).SkipBlanks(0);
  return root < strictJson.size() && (strictJson[root] == '{' || strictJson[root] == '[') && depth <= kTextDepthLimit;
}

namespace {

// The offset of the value at `path`, or kNone where the walk is not certain.
size_t WalkTo(const TextReader& reader, std::string_view path) {
  const std::optional<std::vector<Step>> steps = ReadPath(path);
  if (!steps) return TextReader::kNone;
  const std::string_view text = reader.Text();
  size_t at = reader.SkipBlanks(0);
  std::u16string scratch;
  for (const Step& step : *steps) {
    const char c = text[at];
    if (c == '[') {
      const int64_t index = IndexOfName(step.name);
      if (index < 0) return TextReader::kNone;  // "length", or what arrays inherit
      at = ElementAt(reader, at, static_cast<uint64_t>(index));
    } else if (c == '{') {
      at = MemberNamed(reader, at, step.name, scratch);
    } else {
      return TextReader::kNone;
    }
    if (at == TextReader::kNone) return TextReader::kNone;
  }
  return at;
}

}  // namespace

std::optional<std::string> JyNativeJsonAt(std::string_view strictJson, std::string_view path) {
  const TextReader reader(strictJson);
  const size_t at = WalkTo(reader, path);
  if (at == TextReader::kNone) return std::nullopt;
  Writer writer(reader, ContainerEnds(reader, at), at);
  if (!writer.Certain()) return std::nullopt;
  std::string out;
  writer.Next(out, std::numeric_limits<size_t>::max());
  return out;
}

// The value's own text, its container ends and the writer over them.
struct JyNativeText::State {
  std::string text;
  TextReader reader{text};
  std::optional<Writer> writer;
};

JyNativeText::JyNativeText() = default;
JyNativeText::~JyNativeText() = default;

std::unique_ptr<JyNativeText> JyNativeText::At(std::string_view strictJson, std::string_view path) {
  const TextReader reader(strictJson);
  const size_t at = WalkTo(reader, path);
  if (at == TextReader::kNone) return nullptr;
  ContainerEnds ends(reader, at);
  if (ends.MaxDepth() > kValueDepthLimit) return nullptr;
  std::unique_ptr<JyNativeText> value(new JyNativeText);
  value->state_ = std::make_unique<State>();
  State& state = *value->state_;
  state.text.assign(strictJson.substr(at, ends.ValueEnd() - at));
  state.reader = TextReader(state.text);
  ends.MoveTo(0);
  state.writer.emplace(state.reader, std::move(ends), 0);
  return value;
}

bool JyNativeText::Next(std::string& out, size_t bytes) { return state_->writer->Next(out, bytes); }

}  // namespace qoxa::script
