#pragma once
// The JSON colours of a text view: which bytes are keys, strings, escapes, numbers, the three
// words and punctuation. Only the rows on screen are coloured; a row needs the lexer's state at a
// character start before it (a line start, where no JSON string can be open, or a checkpoint).
//
// All offsets are into the byte window given; the window holds GB18030 bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qoxa::textview {

enum class LexState : uint8_t {
  Outside,         // between values
  InString,        // inside a string
  AfterBackslash,  // inside a string, right after a backslash: the next character is escaped
};

enum class Colour : uint8_t { Plain, Punctuation, Key, String, Escape, Number, Keyword };

struct ColourSpan {
  size_t from = 0;
  size_t to = 0;
  Colour colour = Colour::Plain;
};

struct LexStop {
  size_t position = 0;
  bool atStop = false;  // false: `limit` was reached first
};

// Runs the lexer from `position` (a character start, in `state`) to the first character start at
// or after `stopAt`, or to `limit` (<= bytes.size()) if that comes first; `state` follows. Between
// values a character start is known only at a byte that always starts one (see IsSyncByte), so
// the stop there may lie a little after `stopAt`. Bytes up to bytes.size() may be read to finish
// a character that begins before `limit`.
LexStop LexAdvance(std::string_view bytes, size_t position, size_t stopAt, size_t limit, LexState& state);

// The colours of bytes [rowFrom, rowTo), lexing from `position` (a character start at or before
// rowFrom, in `state`). Bytes after rowTo are read only to tell a key from a string value (the
// colon after its closing quote); a string that does not close inside the window is a value.
void ColourRow(std::string_view bytes, size_t position, LexState state, size_t rowFrom, size_t rowTo,
               std::vector<ColourSpan>& out);

}  // namespace qoxa::textview
