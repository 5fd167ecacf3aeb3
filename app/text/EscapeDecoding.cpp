#include "app/text/EscapeDecoding.h"

#include <algorithm>
#include <cstdint>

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

std::string DecodeEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::u16string decoded;  // a run of decoded escapes, converted at once when the run ends
  size_t copiedUpTo = 0;
  const size_t n = text.size();
  size_t i = 0;

  auto flushDecoded = [&] {
    if (decoded.empty()) return;
    out += platform::Utf16ToGb18030(decoded);
    decoded.clear();
  };

  while (i < n) {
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
    if (copiedUpTo < i) {
      flushDecoded();
      out.append(text.data() + copiedUpTo, i - copiedUpTo);
    }
    if (character >= 0x10000) {
      decoded += static_cast<char16_t>(unit);
      decoded += static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
    } else {
      decoded += static_cast<char16_t>(character);
    }
    i += length;
    copiedUpTo = i;
  }
  flushDecoded();
  if (copiedUpTo < n) out.append(text.data() + copiedUpTo, n - copiedUpTo);
  return out;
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
