/*
 * Keeps a list of lines sorted by their start, each with checkpoints: offsets from the line start,
 * each with the JSON lexer state there. A new checkpoint is added once lexing passes kSpacing
 * bytes beyond the previous one, so colouring a row can start lexing near it instead of at the
 * line start. Before finds or creates a line's entry, extends its checkpoints toward an offset
 * within a byte budget, and returns the nearest checkpoint at or before that offset. BytesToLex
 * tells how much lexing is still pending, and Update shifts or trims entries after an edit.
 */
#include "textview/LexCheckpoints.h"

#include <algorithm>
#include <string>

#include "textview/TextBuffer.h"

namespace qoxa::textview {
namespace {

constexpr size_t kChunk = 1u << 20;  // bytes lexed per piece read from the buffer
constexpr size_t kTail = 8;          // read beyond a piece so that its last character is whole

}  // namespace

// Lexes the line in pieces from where it last stopped, carrying scanState across pieces and calls.
// It ends when the next checkpoint would lie past upTo, when the line is complete, or once this
// call has lexed about budget bytes.
void LexCheckpoints::Extend(Line& line, const TextBuffer& text, size_t lineEnd, size_t upTo, size_t budget) {
  std::string scratch;
  const size_t scannedBefore = line.scanned;
  while (!line.complete && line.start + line.points.back().offset + kSpacing <= upTo &&
         line.scanned - scannedBefore < budget) {
    const size_t from = line.start + line.scanned;
    const size_t room = budget - (line.scanned - scannedBefore);
    // A piece is at most kChunk bytes but at least kSpacing, so even a small remaining budget can
    // reach the next checkpoint; a room of 5 MiB, for example, still gives a 1 MiB piece.
    const size_t pieceEnd = std::min(lineEnd, from + std::min(kChunk, std::max(room, kSpacing)));
    const bool last = pieceEnd == lineEnd;
    // The bytes read past pieceEnd (up to kTail) let LexAdvance finish a character that begins
    // before limit.
    const std::string_view bytes = text.Range(from, std::min(pieceEnd + kTail, lineEnd), scratch);
    const size_t limit = pieceEnd - from;
    size_t at = 0;
    while (true) {
      const size_t next = line.start + line.points.back().offset + kSpacing;
      const size_t stopAt = next > from ? next - from : 0;  // beyond the piece: the lexer runs through it
      const LexStop stop = LexAdvance(bytes, at, stopAt, limit, line.scanState);
      at = stop.position;
      if (!stop.atStop) break;
      // Checkpoint offsets are stored relative to the line start so that Update can shift whole
      // lines without touching their checkpoints.
      line.points.push_back({from + at - line.start, line.scanState});
      if (line.start + line.points.back().offset + kSpacing > upTo) break;
    }
    line.scanned = from + at - line.start;
    // A line counts as complete only when its last piece was lexed up to the line end.
    if (last && at >= limit) line.complete = true;
  }
}

std::optional<LexCheckpoints::Point> LexCheckpoints::Before(const TextBuffer& text, size_t lineStart, size_t lineEnd,
                                                            size_t offset, size_t budget) {
  auto it = std::lower_bound(lines_.begin(), lines_.end(), lineStart,
                             [](const Line& line, size_t start) { return line.start < start; });
  if (it == lines_.end() || it->start != lineStart) {
    Line line;
    line.start = lineStart;
    line.points.push_back({});
    it = lines_.insert(it, std::move(line));
  }
  Extend(*it, text, lineEnd, offset, budget);
  // The budget ran out before the checkpoints came within kSpacing of offset.
  if (!it->complete && it->start + it->points.back().offset + kSpacing <= offset) return std::nullopt;
  const auto& points = it->points;
  // upper_bound finds the first checkpoint after offset, so the one before it is the nearest at or
  // before offset. The offset-0 point pushed when the line was created keeps after - 1 valid,
  // provided offset >= lineStart.
  const auto after = std::upper_bound(points.begin(), points.end(), offset - lineStart,
                                      [](size_t o, const Point& point) { return o < point.offset; });
  Point point = *(after - 1);
  point.offset += lineStart;
  return point;
}

// Returns the bytes between where lexing of the line has reached and offset. A line not yet seen
// counts from its start, and a complete line needs none; for example, a line at 1000 scanned 300
// bytes with offset 1500 gives 200.
size_t LexCheckpoints::BytesToLex(size_t lineStart, size_t offset) const {
  const auto it = std::lower_bound(lines_.begin(), lines_.end(), lineStart,
                                   [](const Line& line, size_t start) { return line.start < start; });
  const size_t reached = it == lines_.end() || it->start != lineStart ? lineStart
                         : it->complete                               ? offset
                                                                      : it->start + it->scanned;
  return offset > reached ? offset - reached : 0;
}

// After replacing removed bytes at from with inserted bytes: lines starting after the removed
// range shift by inserted - removed (from 500, removed 10, inserted 3 moves a line at 600 to 593).
// Lines starting from `from` through the end of the removed range are dropped. A line starting
// earlier whose lexing reached the edit is cut back to its last checkpoint at or before the edit.
void LexCheckpoints::Update(size_t from, size_t removed, size_t inserted) {
  std::erase_if(lines_, [&](Line& line) {
    if (line.start > from + removed) {
      line.start = line.start - removed + inserted;
      return false;
    }
    if (line.start >= from) return true;  // the line's start went or may have changed
    const size_t cut = from - line.start;
    if (line.scanned < cut) return false;  // the lexer never reached the edit
    while (line.points.size() > 1 && line.points.back().offset > cut) line.points.pop_back();
    line.scanned = line.points.back().offset;
    line.scanState = line.points.back().state;
    line.complete = false;
    return false;
  });
}

// Counts reserved capacity rather than used size, for the line list and for each line's
// checkpoints.
size_t LexCheckpoints::MemoryBytes() const {
  size_t bytes = lines_.capacity() * sizeof(Line);
  for (const Line& line : lines_) bytes += line.points.capacity() * sizeof(Point);
  return bytes;
}

}  // namespace qoxa::textview
