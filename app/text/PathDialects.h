#pragma once
// Text helpers of node selection: counting and replacing parts of a GB18030 path, and the
// rewriting steps that turn a path of the path table into the zy, hx and E2EE dialects.
#include <string>
#include <string_view>

namespace qoxa::app {

// How often `part` occurs in `text`, counted from the start without overlaps: after each find
// the search goes on just after it. ASCII letters compare without regard to case; a match
// starts only at a character boundary (a byte from 0x80 up starts a two-byte unit). 0 when
// either text is empty.
int CountOccurrences(std::string_view text, std::string_view part);

// Every occurrence of `part` (exact bytes, at character boundaries, left to right without
// overlaps) replaced by `replacement`.
std::string ReplaceAll(std::string_view text, std::string_view part, std::string_view replacement);

// The bracketed member names of a path in the dotted form: when the path holds "['", every
// "['" is dropped when there is exactly one, or becomes "." when there are more; then every
// "']" goes. A path without "['" comes back unchanged.
std::string ConvertBrackets(std::string_view path);

// Every element index [n] of the path raised by one (E2EE counts elements from 1): each "[",
// ASCII digits, "]" found left to right at character boundaries is replaced where it stands, so
// "[0].a[0].b[1]" becomes "[1].a[1].b[2]". n + 1 is written in decimal without leading zeros,
// however many digits n has.
std::string RaiseElementIndexes(std::string_view path);

// A dotted path in the E2EE dialect: elements counted from 1 (see RaiseElementIndexes); in a
// key-value table (`list` false: the source text does not start with "["), a path that goes
// deeper than one name gets "//" in front.
std::string E2eePath(std::string_view dottedPath, bool list);

// A member name written for a jy path between [' and ']: the path is script code, so the name
// must be a string literal that the engine reads back as exactly the name it holds, whatever the
// bytes. The name is read character by character as the conversion to the engine reads it: a
// backslash, a single quote and the line terminators CR, LF, U+2028 and U+2029 are escaped
// (\\ \' \r \n \u2028 \u2029); a byte that forms no character (the engine holds U+FFFD for it)
// is written \ufffd, so it can never join the next byte into one character; every other character
// stays as it is (GB18030 bytes in and out). With `keepsEscapes` (JsonDoc::NameKeepsEscapes: the
// name holds \u escapes kept as written, U+0000 or a lone surrogate, and its backslashes as \\)
// those escapes are copied as they are, so the engine reads the unit they stand for.
std::string JyQuotedName(std::string_view name, bool keepsEscapes = false);

// Whether a jy path only reads: it is appended to the script variable as written, so a path of
// any other shape might assign to it. Read-only paths are dotted names of ASCII letters, digits,
// "_" and "$", [digits], and ['name'] where the name is a string literal (escapes allowed, no
// unescaped quote or line break).
bool IsReadOnlyJyPath(std::string_view path);

}  // namespace qoxa::app
