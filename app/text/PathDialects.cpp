/*
 * Rewrites access paths between library dialects on GB18030 byte text, stepping a byte from 0x80
 * up together with the byte after it so that nothing is matched inside a two-byte character.
 * CountOccurrences and ReplaceAll share FindAtBoundary. ConvertBrackets builds on both to turn
 * ['key'] segments into dotted names. E2eePath builds on RaiseElementIndexes, which adds one to
 * each [digits] index. JyQuotedName escapes a name for a single-quoted literal, and
 * IsReadOnlyJyPath checks the plain name/literal/index shape of a jy path.
 */
#include "app/text/PathDialects.h"

#include <cstddef>
#include <string>

#include "app/text/LabelSearch.h"
#include "platform/CodePage.h"
#include "platform/HexDigit.h"

namespace qoxa::app {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

size_t UnitLength(std::string_view text, size_t at) {
  // A lead byte that is the text's last byte counts as one byte, so a walk never steps past the
  // end.
  return static_cast<unsigned char>(text[at]) >= 0x80 && at + 1 < text.size() ? 2 : 1;
}

bool MatchesAt(std::string_view text, size_t at, std::string_view part, bool ignoreCase) {
  // The size test comes first so every index below stays inside `text`. Folding touches only ASCII
  // A-Z, so non-ASCII bytes always compare exactly.
  if (text.size() - at < part.size()) return false;
  for (size_t i = 0; i < part.size(); ++i) {
    const char a = text[at + i];
    const char b = part[i];
    if (a == b) continue;
    if (!ignoreCase || LowerAscii(a) != LowerAscii(b)) return false;
  }
  return true;
}

// The next match of `part` at a character boundary at or after `from` (itself a boundary), or npos.
size_t FindAtBoundary(std::string_view text, std::string_view part, size_t from, bool ignoreCase) {
  // Steps whole units from a boundary, so a match can never begin on the second byte of a two-byte
  // character.
  for (size_t at = from; at < text.size(); at += UnitLength(text, at)) {
    if (MatchesAt(text, at, part, ignoreCase)) return at;
  }
  return std::string_view::npos;
}

// "n + 1" for a run of ASCII digits, without leading zeros.
std::string Incremented(std::string_view digits) {
  size_t first = 0;
  while (first + 1 < digits.size() && digits[first] == '0') ++first;
  std::string n(digits.substr(first));
  for (size_t i = n.size(); i-- > 0;) {
    if (n[i] != '9') {
      ++n[i];
      return n;
    }
    n[i] = '0';
  }
  n.insert(n.begin(), '1');
  return n;
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNameByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Whether the text starts with \u and four hexadecimal digits.
bool IsUnicodeEscape(std::string_view text) {
  if (text.size() < 6 || text[0] != '\\' || text[1] != 'u') return false;
  for (size_t i = 2; i < 6; ++i) {
    if (platform::HexDigitValue(text[i]) < 0) return false;
  }
  return true;
}

}  // namespace

int CountOccurrences(std::string_view text, std::string_view part) {
  if (text.empty() || part.empty()) return 0;
  int count = 0;
  for (size_t at = FindAtBoundary(text, part, 0, true); at != std::string_view::npos;
       at = FindAtBoundary(text, part, at + part.size(), true)) {
    ++count;
  }
  return count;
}

std::string ReplaceAll(std::string_view text, std::string_view part, std::string_view replacement) {
  if (part.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t at = FindAtBoundary(text, part, 0, false); at != std::string_view::npos;
       at = FindAtBoundary(text, part, from, false)) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
    from = at + part.size();
  }
  out.append(text.substr(from));
  return out;
}

std::string ConvertBrackets(std::string_view path) {
  const int count = CountOccurrences(path, "['");
  if (count == 0) return std::string(path);
  // With one ['key'] the opening bracket is dropped: "a['b']" gives "ab". With more, each becomes
  // a dot: "a['b']['c']" gives "a.b.c".
  const std::string dotted = ReplaceAll(path, "['", count == 1 ? "" : ".");
  return ReplaceAll(dotted, "']", "");
}

std::string RaiseElementIndexes(std::string_view path) {
  std::string out;
  out.reserve(path.size() + 4);
  size_t from = 0;  // the path up to here is in `out`
  for (size_t at = 0; at < path.size();) {
    if (path[at] == '[') {
      size_t end = at + 1;
      while (end < path.size() && IsAsciiDigit(path[end])) ++end;
      // Needs at least one digit and a closing ']'. "[]" and "[x]" are copied unchanged, while
      // "a[0][19]" becomes "a[1][20]".
      if (end > at + 1 && end < path.size() && path[end] == ']') {
        out.append(path.substr(from, at - from));
        out += '[';
        out += Incremented(path.substr(at + 1, end - at - 1));
        out += ']';
        at = from = end + 1;
        continue;
      }
    }
    // Other bytes advance by whole characters, so a '[' that is a second byte is never read as an
    // index.
    at += platform::Gb18030CharLength(path, at);
  }
  out.append(path.substr(from));
  return out;
}

std::string JyQuotedName(std::string_view name, bool keepsEscapes) {
  std::string quoted;
  quoted.reserve(name.size() + 8);
  // Character by character: a two-byte character's second byte may be the byte of "\\".
  for (size_t at = 0; at < name.size();) {
    char32_t codePoint = 0;
    const size_t length = platform::DecodeGb18030Char(name, at, codePoint);
    const char c = name[at];
    if (c == '\\' && keepsEscapes && IsUnicodeEscape(name.substr(at))) {
      quoted.append(name, at, 6);  // a kept escape: \u and four hexadecimal digits
      at += 6;
      continue;
    }
    if (c == '\\' && keepsEscapes && at + 1 < name.size() && name[at + 1] == '\\') {
      quoted += "\\\\";  // a name that keeps escapes holds its backslashes escaped: one backslash
      at += 2;
      continue;
    }
    // Every test requires a one-byte character, so a second byte equal to a backslash or quote is
    // never escaped.
    if (length == 1 && c == '\\') quoted += "\\\\";
    else if (length == 1 && c == '\'') quoted += "\\'";
    else if (length == 1 && c == '\n') quoted += "\\n";
    else if (length == 1 && c == '\r') quoted += "\\r";
    else if (codePoint == U'\u2028') quoted += "\\u2028";
    else if (codePoint == U'\u2029') quoted += "\\u2029";
    else if (codePoint == U'\ufffd') quoted += "\\ufffd";  // also each byte that forms no character
    else quoted.append(name, at, length);
    at += length;
  }
  return quoted;
}

bool IsReadOnlyJyPath(std::string_view path) {
  size_t at = 0;
  const size_t n = path.size();
  bool first = true;
  while (at < n) {
    // The first segment may be a bracket or a name; every later name needs a leading dot. An empty
    // path passes, and any empty name or stray byte fails.
    if (path[at] == '[') {
      if (at + 1 < n && path[at + 1] == '\'') {
        // A string literal: up to the first quote that no backslash escapes, then "]".
        size_t i = at + 2;
        while (i < n && path[i] != '\'') {
          if (path[i] == '\n' || path[i] == '\r') return false;
          if (path[i] == '\\') {
            // A backslash skips the character after it, so an escaped quote does not end the
            // literal; a backslash as the final byte fails.
            if (++i == n) return false;
          }
          i += platform::Gb18030CharLength(path, i);
        }
        // The literal must be closed by "']".
        if (i + 1 >= n || path[i + 1] != ']') return false;
        at = i + 2;
      } else {
        size_t end = at + 1;
        while (end < n && path[end] >= '0' && path[end] <= '9') ++end;
        if (end == at + 1 || end >= n || path[end] != ']') return false;
        at = end + 1;
      }
    } else {
      if (!first) {
        if (path[at] != '.') return false;
        ++at;
      }
      const size_t start = at;
      while (at < n && IsNameByte(path[at])) ++at;
      if (at == start) return false;
    }
    first = false;
  }
  return true;
}

std::string E2eePath(std::string_view dottedPath, bool list) {
  // Lists only get their indexes raised. Any other path gets a leading "//" when it holds a
  // bracket or a dot at a character boundary: "a.b[0]" gives "//a.b[1]", while "a" stays "a".
  if (list) return RaiseElementIndexes(dottedPath);
  if (ContainsAtCharBoundary(dottedPath, "[")) return "//" + RaiseElementIndexes(dottedPath);
  if (ContainsAtCharBoundary(dottedPath, ".")) return "//" + std::string(dottedPath);
  return std::string(dottedPath);
}

}  // namespace qoxa::app
