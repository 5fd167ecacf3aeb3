/*
 * Keeps every line start in blocks of 32-bit offsets from a per-block base, each block also
 * holding the number of its first line, so line-to-offset and offset-to-line lookups are a search
 * over blocks, then one inside a block. Reset fills the blocks in one scan. Update rescans only
 * the edited bytes, rebuilds the touched blocks, shifts later bases and renumbers, since every
 * lookup trusts firstLine and lineCount_.
 */
#include "textview/LineIndex.h"

#include <algorithm>
#include <limits>
#include <string>

#include "textview/ByteSearch.h"
#include "textview/TextBuffer.h"

namespace qoxa::textview {
namespace {

// Calls found(p) for every line start p in [from, to] of the text, in order.
template <typename Found>
void ForEachLineStart(const TextBuffer& text, size_t from, size_t to, Found found) {
  if (from == 0) found(size_t{0});
  const size_t size = text.Size();
  // Scanning from one byte early lets a break at from - 1 report the start at from itself.
  const size_t first = from == 0 ? 0 : from - 1;  // the byte before the first candidate start
  if (to == 0 || first >= to) return;
  std::string scratch;
  const std::string_view bytes = text.Range(first, to, scratch);
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  ForEachLineBreak(begin, end, [&](const char* p) {
    const size_t start = first + static_cast<size_t>(p - begin) + 1;
    // A CR at the range's last byte has its partner outside bytes, so the buffer is read instead,
    // with start < size guarding a CR that ends the text.
    if (*p == '\r' && (p + 1 < end ? p[1] == '\n' : start < size && text.At(start) == '\n'))
      return;  // CR LF ends at the LF
    found(start);
  });
}

}  // namespace

// An empty text still has one line at 0, matching lineCount_ = 1.
LineIndex::LineIndex() { blocks_.push_back(Block{0, 0, {0}}); }

void LineIndex::Append(std::vector<Block>& blocks, size_t start) {
  // A block is closed when it is full, or when the start would not fit in 32 bits above its base.
  if (blocks.empty() || blocks.back().starts.size() >= kBlockLines ||
      start - blocks.back().base > std::numeric_limits<uint32_t>::max()) {
    blocks.push_back(Block{start, 0, {}});
    blocks.back().starts.reserve(kBlockLines);
  }
  Block& block = blocks.back();
  block.starts.push_back(static_cast<uint32_t>(start - block.base));
}

void LineIndex::Renumber(size_t fromBlock) {
  size_t line = fromBlock == 0 ? 0 : blocks_[fromBlock - 1].firstLine + blocks_[fromBlock - 1].starts.size();
  for (size_t b = fromBlock; b < blocks_.size(); ++b) {
    blocks_[b].firstLine = line;
    line += blocks_[b].starts.size();
  }
  lineCount_ = line;
}

void LineIndex::Reset(const TextBuffer& text) {
  std::vector<Block> blocks;
  ForEachLineStart(text, 0, text.Size(), [&blocks](size_t start) { Append(blocks, start); });
  blocks_ = std::move(blocks);
  Renumber(0);
}

size_t LineIndex::BlockOfLine(size_t line) const {
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), line,
                                      [](size_t l, const Block& block) { return l < block.firstLine; });
  return static_cast<size_t>(after - blocks_.begin()) - 1;
}

size_t LineIndex::LineStart(size_t line) const {
  const Block& block = blocks_[BlockOfLine(line)];
  return block.base + block.starts[line - block.firstLine];
}

size_t LineIndex::LineOf(size_t offset) const {
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), offset,
                                      [](size_t o, const Block& block) { return o < block.base; });
  const Block& block = *(after - 1);
  const auto rel = offset - block.base;
  const auto inBlock = std::upper_bound(block.starts.begin(), block.starts.end(), rel,
                                        [](size_t r, uint32_t start) { return r < start; });
  return block.firstLine + static_cast<size_t>(inBlock - block.starts.begin()) - 1;
}

// Starts in [from, from + removed] of the old text go, starts after it move by the difference,
// and the starts in [from, from + inserted] of the new text come in. Only the blocks holding the
// lines around the edit are rebuilt.
void LineIndex::Update(const TextBuffer& text, size_t from, size_t removed, size_t inserted) {
  const size_t oldEnd = from + removed;
  const size_t firstGone = from == 0 ? 0 : LineOf(from - 1) + 1;  // first start >= from
  const size_t firstKept = LineOf(oldEnd) + 1;                    // first start > oldEnd
  const size_t last = lineCount_ - 1;
  // firstGone and firstKept equal LineCount when no start follows the edit. They are clamped here
  // for the block lookup, and gone and kept are clamped to the collected starts below.
  const size_t blockA = BlockOfLine(std::min(firstGone, last));
  const size_t blockB = BlockOfLine(std::min(firstKept, last));

  // Starts equal to from or oldEnd are dropped and found again in the new text, because a break
  // there can change: an LF inserted right after a lone CR turns the old start at from into a
  // start at from + 1.
  std::vector<size_t> starts;
  const size_t firstLine = blocks_[blockA].firstLine;
  for (size_t b = blockA; b <= blockB; ++b) {
    for (uint32_t rel : blocks_[b].starts) starts.push_back(blocks_[b].base + rel);
  }
  const size_t gone = std::min(firstGone - firstLine, starts.size());
  const size_t kept = std::min(firstKept - firstLine, starts.size());
  std::vector<size_t> merged(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(gone));
  ForEachLineStart(text, from, from + inserted, [&merged](size_t start) { merged.push_back(start); });
  // Later starts keep their bytes and only shift: start 20 with from 10, removed 3 and inserted 1
  // becomes 18.
  for (size_t i = kept; i < starts.size(); ++i) merged.push_back(starts[i] - removed + inserted);

  std::vector<Block> rebuilt;
  for (size_t start : merged) Append(rebuilt, start);
  // Later blocks move by their base alone; their relative starts stay valid.
  for (size_t b = blockB + 1; b < blocks_.size(); ++b) blocks_[b].base = blocks_[b].base - removed + inserted;
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(blockA),
                blocks_.begin() + static_cast<std::ptrdiff_t>(blockB) + 1);
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(blockA), std::make_move_iterator(rebuilt.begin()),
                 std::make_move_iterator(rebuilt.end()));
  Renumber(blockA);
}

size_t LineIndex::MemoryBytes() const {
  size_t bytes = blocks_.capacity() * sizeof(Block);
  for (const Block& block : blocks_) bytes += block.starts.capacity() * sizeof(uint32_t);
  return bytes;
}

}  // namespace qoxa::textview
