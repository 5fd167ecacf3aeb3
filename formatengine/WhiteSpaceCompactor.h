#pragma once
// The compact command's work on the byte text (GB18030).
#include <string>
#include <string_view>

namespace qoxa::format {

// Removes every run of white space (space, tab, line feed, vertical tab, form feed, carriage
// return) that directly follows "{" or "," or directly precedes "}", outside string literals;
// nothing else changes, and nothing checks that the text is JSON. A string literal runs from a
// double quote, or a single quote as the lenient readers take it, to the same quote not escaped
// by a backslash (or to the end of the text); what it holds is copied as it is. Outside strings
// the result is that of the three replacements {(\s+) -> "{", ,(\s+) -> "," and (\s+)} -> "}"
// applied in that order, computed in one pass over the characters: a byte that is part of a two-
// or four-byte character is never taken for a brace, a quote or a backslash, and bytes that form
// no character are kept as they are.
std::string CompactWhiteSpace(std::string_view text);
// The same for a text in valid UTF-8 (its characters read as UTF-8): its conversion to GB18030
// compacted is this text compacted and converted.
std::string CompactWhiteSpaceOfUtf8(std::string_view utf8);
// False when CompactWhiteSpace surely keeps the text as it is: no white space stands right after
// a "{" or "," or right before a "}" anywhere, strings or not (one quick pass).
bool HasWhiteSpaceToLookAt(std::string_view text);

}  // namespace qoxa::format
