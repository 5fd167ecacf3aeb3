#pragma once
// Where each line of a text starts, built in one pass and then kept up to date by every edit.
//
// A line ends at LF, at CR LF or at a CR alone; the line end belongs to the line it ends. The
// starts are kept in blocks of a few thousand, each holding offsets from its first start in 32
// bits: an edit rewrites the one or two blocks it touches and moves the later blocks as a whole,
// and a text of short lines costs four bytes a line.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qoxa::textview {

class TextBuffer;

class LineIndex {
 public:
  LineIndex();

  // Every line of the text, found in one pass.
  void Reset(const TextBuffer& text);
  // After the buffer's bytes [from, from + removed) became [from, from + inserted).
  void Update(const TextBuffer& text, size_t from, size_t removed, size_t inserted);

  size_t LineCount() const { return lineCount_; }
  size_t LineStart(size_t line) const;
  // The line that holds byte `offset` (the text's length gives the last line).
  size_t LineOf(size_t offset) const;
  size_t MemoryBytes() const;

 private:
  struct Block {
    size_t base = 0;       // the first start of the block
    size_t firstLine = 0;  // its line number
    std::vector<uint32_t> starts;
  };
  static constexpr size_t kBlockLines = 4096;

  size_t BlockOfLine(size_t line) const;
  static void Append(std::vector<Block>& blocks, size_t start);
  void Renumber(size_t fromBlock);

  std::vector<Block> blocks_;
  size_t lineCount_ = 1;
};

}  // namespace qoxa::textview
