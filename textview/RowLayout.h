#pragma once
// Breaks the lines of a text into rows at the view's width, lazily: a row is found by laying out
// the segment that holds it (a short line, or about 64 KB of a long one, see TextDocument), never
// the whole line. The rows of the few segments used last are kept until the text or the width
// changes.
//
// A row is named by its start offset. A position where a long line breaks is the start of the
// lower row.
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <vector>

#include "textview/AdvanceTable.h"
#include "textview/TextDocument.h"

namespace qoxa::textview {

// The starts of the rows of `bytes` (a segment, starting at a character) at `width` pixels, the
// first being 0. A row breaks after the last space, comma, colon or wide character that leaves it
// at least half full, else before the character that does not fit; it holds at least one
// character and at most kMaxRowBytes bytes.
void BreakIntoRows(std::string_view bytes, AdvanceTable& advances, float width, float tabWidth,
                   std::vector<uint32_t>& rows);

class RowLayout {
 public:
  static constexpr size_t kMaxRowBytes = 4096;

  RowLayout(TextDocument& document, AdvanceTable& advances) : document_(document), advances_(advances) {}

  void SetWidth(float width, float tabWidth);
  float Width() const { return width_; }
  float TabWidth() const { return tabWidth_; }
  // The text changed.
  void Invalidate() { cache_.clear(); }

  // The start of the row that shows `offset`.
  size_t RowStartOf(size_t offset);
  // Where the row's text ends (its line end, if any, is not part of it).
  size_t RowEnd(size_t rowStart);
  std::optional<size_t> NextRow(size_t rowStart);
  std::optional<size_t> PreviousRow(size_t rowStart);
  // The row `count` rows below (negative: above), stopping at the text's first or last row.
  size_t MoveRows(size_t rowStart, long count);

 private:
  struct Rows {
    TextDocument::Segment segment;
    std::vector<uint32_t> starts;  // from the segment's start
  };
  const Rows& RowsAt(size_t offset);
  // The index of the row of `offset` in rows.
  static size_t IndexOf(const Rows& rows, size_t offset);

  TextDocument& document_;
  AdvanceTable& advances_;
  float width_ = 100;
  float tabWidth_ = 32;
  std::list<Rows> cache_;  // most recently used first
};

}  // namespace qoxa::textview
