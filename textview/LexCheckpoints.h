#pragma once
// The JSON lexer's state at character starts spread along each long line, so that a row in the
// middle of a line of fifty million characters is coloured from a point a few kilobytes before
// it. A line's checkpoints are made on demand, from its start forward as far as a row asks, and
// an edit drops only those after it on its own line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "textview/JsonLexer.h"

namespace qoxa::textview {

class TextBuffer;

class LexCheckpoints {
 public:
  static constexpr size_t kSpacing = 4096;

  struct Point {
    size_t offset = 0;
    LexState state = LexState::Outside;
  };

  // The last checkpoint at or before `offset` of the line whose text is [lineStart, lineEnd),
  // lexing at most `budget` bytes further to make it; nothing when that is not enough (the work
  // done is kept, so a later call goes on from there).
  std::optional<Point> Before(const TextBuffer& text, size_t lineStart, size_t lineEnd, size_t offset,
                              size_t budget = SIZE_MAX);
  // How many bytes the lexer has yet to run on the line starting at `lineStart` to reach
  // `offset` (0 when it has been there): about what Before(offset) would have to lex.
  size_t BytesToLex(size_t lineStart, size_t offset) const;
  // After bytes [from, from + removed) became [from, from + inserted).
  void Update(size_t from, size_t removed, size_t inserted);
  void Clear() { lines_.clear(); }
  size_t MemoryBytes() const;

 private:
  struct Line {
    size_t start = 0;
    std::vector<Point> points;  // offsets from the line's start, ascending; the first is 0
    size_t scanned = 0;         // how far the lexer has run (from the line's start)
    LexState scanState = LexState::Outside;
    bool complete = false;
  };
  void Extend(Line& line, const TextBuffer& text, size_t lineEnd, size_t upTo, size_t budget);

  std::vector<Line> lines_;  // by start
};

}  // namespace qoxa::textview
