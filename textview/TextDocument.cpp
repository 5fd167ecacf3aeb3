/*
 * Keeps a gap buffer, its line index, lexer checkpoints and undo history in step. An edit changes
 * the buffer first, then passes the same from, removed and inserted to the index and checkpoints;
 * setting a whole text rebuilds the index and clears the rest. Long lines are cut into segments at
 * character-starting bytes, so layout and caret moves read only a window near an offset.
 */
#include "textview/TextDocument.h"

#include <algorithm>
#include <utility>

#include "platform/CodePage.h"
#include "textview/ByteSearch.h"

namespace qoxa::textview {
namespace {

constexpr size_t kSyncLookBack = 64;  // bytes searched backwards for a byte that starts a character

}  // namespace

void TextDocument::SetText(std::string&& text) {
  // The index is rebuilt from the new buffer. Checkpoints and undo are cleared, since their
  // offsets describe the old text.
  buffer_.Assign(std::move(text), roomForEdits_);
  lines_.Reset(buffer_);
  checkpoints_.Clear();
  undo_.Clear();
}

// Builds the buffer and its index without touching this document, so SetIndexedText only moves
// them in.
TextDocument::IndexedText TextDocument::IndexText(std::string&& text, bool roomForEdits) {
  IndexedText indexed;
  indexed.buffer.Assign(std::move(text), roomForEdits);
  indexed.lines.Reset(indexed.buffer);
  return indexed;
}

void TextDocument::SetIndexedText(IndexedText&& text) {
  buffer_ = std::move(text.buffer);
  lines_ = std::move(text.lines);
  checkpoints_.Clear();
  undo_.Clear();
}

std::string TextDocument::TakeText() {
  std::string text = buffer_.Take();
  lines_.Reset(buffer_);
  checkpoints_.Clear();
  undo_.Clear();
  return text;
}

TextChange TextDocument::Replace(size_t from, size_t to, std::string_view text) {
  // The buffer changes first, because LineIndex::Update reads the new bytes to find starts in the
  // inserted range.
  buffer_.Replace(from, to, text);
  lines_.Update(buffer_, from, to - from, text.size());
  checkpoints_.Update(from, to - from, text.size());
  return {from, to - from, text.size()};
}

TextChange TextDocument::Replace(size_t from, size_t to, std::string&& text) {
  // Only a replacement of the whole text takes over the string's storage. The change still reports
  // the whole old text as removed.
  if (from != 0 || to != buffer_.Size()) return Replace(from, to, std::string_view(text));
  const TextChange change{0, to, text.size()};
  buffer_.Assign(std::move(text), roomForEdits_);
  lines_.Reset(buffer_);
  checkpoints_.Clear();
  return change;
}

TextChange TextDocument::Append(std::string_view text) {
  const size_t from = buffer_.Size();
  buffer_.Append(text);
  lines_.Update(buffer_, from, 0, text.size());
  checkpoints_.Update(from, 0, text.size());
  return {from, 0, text.size()};
}

size_t TextDocument::LineEnd(size_t line) const {
  if (line + 1 >= lines_.LineCount()) return buffer_.Size();
  size_t end = lines_.LineStart(line + 1) - 1;  // the last byte of the line end, CR or LF
  // Steps back over the CR of a CR LF, so a line of a, b, CR, LF at 0 ends at 2. The end >
  // lineStart test keeps the look-back inside this line.
  if (buffer_.At(end) == '\n' && end > lines_.LineStart(line) && buffer_.At(end - 1) == '\r') --end;
  return end;
}

std::string_view TextDocument::LineBreak() const {
  if (lines_.LineCount() < 2) return "\n";
  const size_t end = LineEnd(0);
  if (buffer_.At(end) == '\r') return end + 1 < buffer_.Size() && buffer_.At(end + 1) == '\n' ? "\r\n" : "\r";
  return "\n";
}

size_t TextDocument::SyncByteIn(size_t from, size_t to) const {
  for (size_t i = from; i < to; ++i) {
    if (IsSyncByte(buffer_.At(i))) return i;
  }
  return to;
}

TextDocument::Segment TextDocument::SegmentAt(size_t offset) const {
  Segment segment;
  segment.line = lines_.LineOf(offset);
  segment.lineStart = lines_.LineStart(segment.line);
  segment.lineEnd = LineEnd(segment.line);
  segment.start = segment.lineStart;
  segment.end = segment.lineEnd;
  if (segment.lineEnd - segment.lineStart <= kSegmentBytes) return segment;
  offset = std::min(offset, segment.lineEnd);
  // Segment j >= 1 begins at the first character-starting byte of its window of the line.
  const auto boundary = [&](size_t j) {
    const size_t from = segment.lineStart + j * kSegmentBytes;
    const size_t to = std::min(from + kSegmentBytes, segment.lineEnd);
    const size_t found = from < to ? SyncByteIn(from, to) : to;
    return found < to ? found : segment.lineEnd;  // lineEnd: the window has none
  };
  // boundary(j) lies in window j, so boundaries rise with j, and any two offsets between the same
  // pair of boundaries get the same start and end.
  const size_t k = (offset - segment.lineStart) / kSegmentBytes;
  for (size_t j = k; j >= 1; --j) {
    const size_t b = boundary(j);
    // Going down from the offset's window, the first boundary at or before offset starts the
    // segment; with none, the segment starts at lineStart.
    if (b <= offset && b < segment.lineEnd) {
      segment.start = b;
      break;
    }
  }
  // Going up, the first boundary past offset ends the segment. With none, it runs to the line end,
  // which the last segment holds.
  for (size_t j = std::max<size_t>(k, 1); segment.lineStart + j * kSegmentBytes < segment.lineEnd; ++j) {
    const size_t b = boundary(j);
    if (b > offset && b < segment.lineEnd) {
      segment.end = b;
      break;
    }
  }
  return segment;
}

size_t TextDocument::KnownCharStartAtOrBefore(size_t offset) const {
  const size_t lineStart = lines_.LineStart(lines_.LineOf(offset));
  // At most kSyncLookBack bytes before offset are searched, and never past the line start.
  const size_t floor = std::max(lineStart, offset > kSyncLookBack ? offset - kSyncLookBack : 0);
  for (size_t i = offset; i > floor; --i) {
    if (IsSyncByte(buffer_.At(i - 1))) return i - 1;
  }
  if (floor == lineStart) return lineStart;
  // With no sync byte nearby, the segment start is used, which is a sync byte or the line start.
  return SegmentAt(offset).start;
}

size_t TextDocument::CaretStopAtOrBefore(size_t offset) const {
  const size_t size = buffer_.Size();
  if (offset >= size) return size;
  size_t at = KnownCharStartAtOrBefore(offset);
  if (at < offset) {
    std::string scratch;
    // Reading four bytes past offset lets the character holding offset be measured. With at =
    // offset - 3 over two 2-byte characters, i goes 0 then 2, and stops as 4 > 3, giving offset -
    // 1.
    const std::string_view bytes = buffer_.Range(at, std::min(offset + 4, size), scratch);
    size_t i = 0;
    const size_t target = offset - at;
    while (true) {
      const size_t next = i + platform::Gb18030CharLength(bytes, i);
      if (next > target) break;
      i = next;
    }
    at += i;
  }
  // A caret never rests between CR and LF.
  if (at > 0 && buffer_.At(at) == '\n' && buffer_.At(at - 1) == '\r') --at;
  return at;
}

size_t TextDocument::NextCaretStop(size_t offset) const {
  const size_t size = buffer_.Size();
  if (offset >= size) return size;
  if (buffer_.At(offset) == '\r' && offset + 1 < size && buffer_.At(offset + 1) == '\n') return offset + 2;
  if (buffer_.At(offset) < 0x80) return offset + 1;
  std::string scratch;
  const std::string_view bytes = buffer_.Range(offset, std::min(offset + 4, size), scratch);
  return offset + platform::Gb18030CharLength(bytes, 0);
}

size_t TextDocument::PreviousCaretStop(size_t offset) const {
  if (offset == 0) return 0;
  if (offset >= 2 && buffer_.At(offset - 1) == '\n' && buffer_.At(offset - 2) == '\r') return offset - 2;
  return CaretStopAtOrBefore(offset - 1);
}

size_t TextDocument::ColumnOf(size_t offset) const {
  const size_t lineStart = lines_.LineStart(lines_.LineOf(offset));
  std::string scratch;
  const std::string_view bytes = buffer_.Range(lineStart, offset, scratch);
  size_t column = 0;
  for (size_t i = 0; i < bytes.size(); ++column) {
    // Counts characters, not bytes, so its cost grows with the offset's distance into the line.
    i += static_cast<unsigned char>(bytes[i]) < 0x80 ? 1 : platform::Gb18030CharLength(bytes, i);
  }
  return column;
}

size_t TextDocument::OffsetOfColumn(size_t line, size_t column) const {
  const size_t start = lines_.LineStart(line);
  const size_t end = LineEnd(line);
  size_t at = start;
  // A column past the line's last character gives the line end.
  for (size_t c = 0; c < column && at < end; ++c) at = NextCaretStop(at);
  return std::min(at, end);
}

std::optional<LexCheckpoints::Point> TextDocument::LexStartBefore(size_t offset, size_t budget) {
  const size_t line = lines_.LineOf(offset);
  const size_t start = lines_.LineStart(line);
  const size_t end = LineEnd(line);
  // Lines up to twice kSpacing are lexed from their start without checkpoints. For longer ones the
  // result can be empty when budget runs out.
  if (end - start <= 2 * LexCheckpoints::kSpacing) return LexCheckpoints::Point{start, LexState::Outside};
  return checkpoints_.Before(buffer_, start, end, offset, budget);
}

size_t TextDocument::BytesToLexBefore(size_t offset) const {
  const size_t line = lines_.LineOf(offset);
  const size_t start = lines_.LineStart(line);
  if (LineEnd(line) - start <= 2 * LexCheckpoints::kSpacing) return 0;
  return checkpoints_.BytesToLex(start, offset);
}

size_t TextDocument::MemoryBytes() const {
  return Size() + buffer_.SpareBytes() + lines_.MemoryBytes() + checkpoints_.MemoryBytes() + undo_.HeldBytes();
}

}  // namespace qoxa::textview
