/*
 * Lays out one segment of a line at a time by summing character advances. The row starts of the
 * sixteen segments used last are kept, most recent first. Each query goes through RowsAt, which
 * finds or lays out the segment holding an offset, and IndexOf, which searches its row starts.
 * Stepping past a segment's first or last row moves to the neighbouring segment or line through
 * TextDocument.
 */
#include "textview/RowLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/CodePage.h"

namespace qoxa::textview {
namespace {

constexpr size_t kCachedSegments = 16;

bool BreaksAfter(char32_t c) { return c == ' ' || c == ',' || c == ':' || c == '\t' || c >= 0x2E80; }

}  // namespace

void BreakIntoRows(std::string_view bytes, AdvanceTable& advances, float width, float tabWidth,
                   std::vector<uint32_t>& rows) {
  rows.push_back(0);
  size_t rowStart = 0;
  size_t i = 0;
  float x = 0;
  size_t lastBreak = 0;  // 0: none in this row
  float xAtBreak = 0;
  const size_t n = bytes.size();
  while (i < n) {
    char32_t c = static_cast<unsigned char>(bytes[i]);
    const size_t length = c < 0x80 ? 1 : platform::DecodeGb18030Char(bytes, i, c);
    // A tab reaches the next multiple of tabWidth: at x = 40 with tabWidth 32 it is 24 wide.
    const float w = c == '\t' ? tabWidth - std::fmod(x, tabWidth) : advances.Of(c);
    // The i > rowStart test keeps at least one character in a row, even when that character alone
    // is wider than the view.
    if ((x + w > width && i > rowStart) || i - rowStart >= RowLayout::kMaxRowBytes) {
      // At width 100, a comma ending at x = 60 becomes the cut. One ending at x = 30 would leave
      // the row under half full, so the row ends before the overflowing character.
      const size_t cut = lastBreak > rowStart && xAtBreak >= width / 2 ? lastBreak : i;
      rows.push_back(static_cast<uint32_t>(cut));
      rowStart = cut;
      i = cut;
      x = 0;
      lastBreak = 0;
      continue;
    }
    x += w;
    i += length;
    if (BreaksAfter(c)) {
      lastBreak = i;
      xAtBreak = x;
    }
  }
}

void RowLayout::SetWidth(float width, float tabWidth) {
  // Width is kept at least one pixel. A real change clears the cache, because row starts depend on
  // both widths.
  width = std::max(width, 1.0f);
  if (width == width_ && tabWidth == tabWidth_) return;
  width_ = width;
  tabWidth_ = tabWidth;
  cache_.clear();
}

const RowLayout::Rows& RowLayout::RowsAt(size_t offset) {
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    const TextDocument::Segment& s = it->segment;
    // A segment holds [start, end); the last segment of a line also holds its end.
    if (offset >= s.start && (offset < s.end || (s.end == s.lineEnd && offset <= s.end))) {
      // A hit moves to the front, so the back is evicted first.
      if (it != cache_.begin()) cache_.splice(cache_.begin(), cache_, it);
      return cache_.front();
    }
  }
  Rows rows;
  rows.segment = document_.SegmentAt(offset);
  std::string scratch;
  const std::string_view bytes = document_.Range(rows.segment.start, rows.segment.end, scratch);
  BreakIntoRows(bytes, advances_, width_, tabWidth_, rows.starts);
  cache_.push_front(std::move(rows));
  if (cache_.size() > kCachedSegments) cache_.pop_back();
  return cache_.front();
}

size_t RowLayout::IndexOf(const Rows& rows, size_t offset) {
  // starts[0] is 0, so this picks the last row starting at or before rel and never underflows.
  const size_t rel = std::min(offset, rows.segment.end) - rows.segment.start;
  const auto after =
      std::upper_bound(rows.starts.begin(), rows.starts.end(), rel, [](size_t r, uint32_t start) { return r < start; });
  return static_cast<size_t>(after - rows.starts.begin()) - 1;
}

size_t RowLayout::RowStartOf(size_t offset) {
  offset = std::min(offset, document_.Size());
  const Rows& rows = RowsAt(offset);
  return rows.segment.start + rows.starts[IndexOf(rows, offset)];
}

size_t RowLayout::RowEnd(size_t rowStart) {
  const Rows& rows = RowsAt(rowStart);
  const size_t index = IndexOf(rows, rowStart);
  return index + 1 < rows.starts.size() ? rows.segment.start + rows.starts[index + 1] : rows.segment.end;
}

std::optional<size_t> RowLayout::NextRow(size_t rowStart) {
  const Rows& rows = RowsAt(rowStart);
  const size_t index = IndexOf(rows, rowStart);
  if (index + 1 < rows.starts.size()) return rows.segment.start + rows.starts[index + 1];
  // Past the segment's last row, the next segment of the same long line starts at this one's end;
  // after the line's last row comes the next line.
  if (rows.segment.end < rows.segment.lineEnd) return rows.segment.end;
  if (rows.segment.line + 1 < document_.LineCount()) return document_.LineStart(rows.segment.line + 1);
  return std::nullopt;
}

std::optional<size_t> RowLayout::PreviousRow(size_t rowStart) {
  const Rows& rows = RowsAt(rowStart);
  const size_t index = IndexOf(rows, rowStart);
  if (index > 0) return rows.segment.start + rows.starts[index - 1];
  // The byte before this segment's start lies in the previous segment of the line, so its row is
  // that segment's last.
  if (rows.segment.start > rows.segment.lineStart) return RowStartOf(rows.segment.start - 1);
  if (rows.segment.line == 0) return std::nullopt;
  // The previous line's end lies in its last row.
  return RowStartOf(document_.LineEnd(rows.segment.line - 1));
}

size_t RowLayout::MoveRows(size_t rowStart, long count) {
  for (; count > 0; --count) {
    const auto next = NextRow(rowStart);
    if (!next) break;
    rowStart = *next;
  }
  for (; count < 0; ++count) {
    const auto previous = PreviousRow(rowStart);
    if (!previous) break;
    rowStart = *previous;
  }
  return rowStart;
}

}  // namespace qoxa::textview
