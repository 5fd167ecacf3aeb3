// The document under random edits, against a plain string that is edited the same way: bytes,
// line starts, character starts and the lexer's checkpoints must agree with a fresh look at the
// whole text after every edit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "textview/JsonLexer.h"
#include "textview/TextDocument.h"

namespace qoxa::textview {
namespace {

std::vector<size_t> LineStartsOf(const std::string& text) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) starts.push_back(i + 1);
  }
  return starts;
}

std::vector<size_t> CharStartsOf(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); i += platform::Gb18030CharLength(text, i)) starts.push_back(i);
  return starts;
}

// Pieces that meet the edge cases: line ends of every kind, two-byte characters whose second byte
// is a backslash or a quote-like letter, four-byte characters, quotes and escapes.
const std::vector<std::string> kPieces = {
    "a",
    "\n",
    "\r",
    "\r\n",
    "\"",
    "\\",
    "\\\"",
    ",",
    ":",
    "{\"k\":",
    "[1,2]",
    " ",
    "\x81\x5C",
    "\x95\x5C\"",
    "\x90\x30\x81\x30",
    "\xD6\xD0\xCE\xC4",
    std::string(300, 'x'),
};

class RandomEdits {
 public:
  explicit RandomEdits(uint32_t seed) : rng_(seed) {}
  std::string Piece(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += kPieces[rng_() % kPieces.size()];
    return text;
  }
  size_t Below(size_t n) { return n == 0 ? 0 : rng_() % n; }

 private:
  std::mt19937 rng_;
};

// A character start of the text at or before `offset`, never between CR and LF.
size_t ExpectedStop(const std::string& text, const std::vector<size_t>& chars, size_t offset) {
  if (offset >= text.size()) return text.size();
  size_t at = *(std::upper_bound(chars.begin(), chars.end(), offset) - 1);
  if (at > 0 && text[at] == '\n' && text[at - 1] == '\r') --at;
  return at;
}

TEST(TextDocument, StaysInStepWithAPlainStringUnderRandomEdits) {
  RandomEdits random(2024);
  TextDocument document;
  std::string model = random.Piece(3000);  // more lines than one block of the line index holds
  document.SetText(std::string(model));
  for (int round = 0; round < 400; ++round) {
    const size_t from = random.Below(model.size() + 1);
    const size_t to = std::min(model.size(), from + random.Below(round % 10 == 0 ? 20000 : 40));
    const std::string text = random.Piece(static_cast<int>(random.Below(round % 7 == 0 ? 400 : 4)));
    if (round % 3 == 0) {  // the program's text written in parts: added at the end
      document.Append(text);
      model += text;
    } else {
      document.Replace(from, to, text);
      model.replace(from, to - from, text);
    }

    ASSERT_EQ(document.Size(), model.size());
    ASSERT_EQ(document.Copy(0, model.size()), model) << "round " << round;
    const std::vector<size_t> lines = LineStartsOf(model);
    ASSERT_EQ(document.LineCount(), lines.size()) << "round " << round;
    for (size_t k = 0; k < 50; ++k) {
      const size_t line = random.Below(lines.size());
      ASSERT_EQ(document.LineStart(line), lines[line]);
      const size_t offset = random.Below(model.size() + 1);
      ASSERT_EQ(document.LineOf(offset),
                static_cast<size_t>(std::upper_bound(lines.begin(), lines.end(), offset) - lines.begin() - 1));
    }
    const std::vector<size_t> chars = CharStartsOf(model);
    for (size_t k = 0; k < 50; ++k) {
      const size_t offset = random.Below(model.size() + 1);
      ASSERT_EQ(document.CaretStopAtOrBefore(offset), ExpectedStop(model, chars, offset)) << "offset " << offset;
    }
  }
}

TEST(TextDocument, CaretStepsOverWholeCharactersAndLineEnds) {
  TextDocument document;
  // a, CR LF, a two-byte character ending in 0x5C, a four-byte character, a lone CR, b, LF.
  const std::string text = std::string("a\r\n") + "\x81\x5C" + "\x90\x30\x81\x30" + "\rb\n";
  document.SetText(std::string(text));
  const std::vector<size_t> stops = {0, 1, 3, 5, 9, 10, 11, 12};
  for (size_t i = 0; i + 1 < stops.size(); ++i) {
    EXPECT_EQ(document.NextCaretStop(stops[i]), stops[i + 1]);
    EXPECT_EQ(document.PreviousCaretStop(stops[i + 1]), stops[i]);
  }
  EXPECT_EQ(document.LineCount(), 4u);  // "a", the two characters, "b", the empty last line
  EXPECT_EQ(document.LineEnd(0), 1u);
  EXPECT_EQ(document.LineEnd(1), 9u);
  EXPECT_EQ(document.ColumnOf(9), 2u);
  EXPECT_EQ(document.OffsetOfColumn(1, 1), 5u);
  EXPECT_EQ(document.LineBreak(), "\r\n");
}

// A long line's segments begin at bytes that always start a character, whatever came before.
TEST(TextDocument, SegmentsOfALongLineTileIt) {
  std::string line;
  // 64-byte pieces: each segment's window starts a piece and its first comma is 63 bytes in.
  while (line.size() < 5 * TextDocument::kSegmentBytes) line += "\xD6\xD0\x81\x5C" + std::string(59, 'x') + ",";
  line += std::string(3 * TextDocument::kSegmentBytes, '\xB0');  // no byte that starts a character on its own
  TextDocument document;
  document.SetText("[\n" + line + "\n]");
  size_t at = 2;
  size_t segments = 0;
  while (at < 2 + line.size()) {
    const TextDocument::Segment segment = document.SegmentAt(at);
    ASSERT_EQ(segment.start, at);
    ASSERT_GT(segment.end, segment.start);
    EXPECT_EQ(document.SegmentAt(segment.end - 1).start, segment.start);
    if (segment.start > 2) {
      EXPECT_EQ(segment.start - 2, segments * TextDocument::kSegmentBytes + 63);
    }
    at = segment.end;
    ++segments;
  }
  EXPECT_EQ(at, 2 + line.size());
  EXPECT_EQ(segments, 5u);  // the tail without such bytes belongs to the last segment before it
}

// The lexer's checkpoints of a long line, made a little at a time and cut back by edits, give
// every row the colours that lexing the whole line gives.
TEST(TextDocument, CheckpointsColourRowsAsTheWholeLineDoesAfterEdits) {
  RandomEdits random(99);
  const std::vector<std::string> json = {"{\"k\":", "\"v\\\"x\",", "[1,-2.5]", "\"\xD6\xD0\x81\x5C\"", "\\",
                                         "\"",      " ",           "true,",    "\"\\u4e2d\""};
  std::string line;
  for (int i = 0; i < 12000; ++i) line += json[random.Below(json.size())];
  TextDocument document;
  document.SetText("[\n" + line + "\n]");
  const auto colours = [](std::string_view text, size_t lexFrom, LexState state, size_t from, size_t to) {
    std::vector<ColourSpan> spans;
    ColourRow(text, lexFrom, state, from, to, spans);
    std::string letters(to - from, '.');
    for (const ColourSpan& span : spans) {
      for (size_t i = span.from; i < span.to; ++i)
        letters[i - from] = static_cast<char>('0' + static_cast<int>(span.colour));
    }
    return letters;
  };
  for (int round = 0; round < 30; ++round) {
    const size_t lineEnd = document.LineEnd(1);
    std::string scratch;
    const std::string text(document.Range(2, lineEnd, scratch));
    const std::string whole = colours(text, 0, LexState::Outside, 0, text.size());
    for (int k = 0; k < 20; ++k) {
      const size_t row = document.CaretStopAtOrBefore(2 + random.Below(text.size()));
      std::optional<LexCheckpoints::Point> start;
      while (!(start = document.LexStartBefore(row, 5000))) {
      }
      ASSERT_LE(start->offset, row);
      const size_t rowEnd = std::min(lineEnd, row + 100);
      ASSERT_EQ(colours(text, start->offset - 2, start->state, row - 2, rowEnd - 2),
                whole.substr(row - 2, rowEnd - row))
          << "round " << round << " row " << row;
    }
    const size_t at = 2 + random.Below(text.size());
    document.Replace(at, at + random.Below(3), json[random.Below(json.size())]);
  }
}

TEST(UndoHistory, TypingIsOneStepAndAProgramEditJoinsTheUsersStep) {
  TextDocument document;
  document.SetText("[]");
  const auto edit = [&](size_t from, size_t to, std::string_view text, EditKind kind) {
    std::string removed = document.Copy(from, to);
    document.Replace(from, to, text);
    document.Undo().Record(from, std::move(removed), text.size(), kind);
  };
  edit(1, 1, "1", EditKind::Typing);
  edit(2, 2, "2", EditKind::Typing);
  edit(3, 3, ",", EditKind::Typing);
  edit(0, 5, "[\\u4e2d]", EditKind::Edit);         // a paste over everything
  edit(1, 7, "\xD6\xD0", EditKind::JoinPrevious);  // decoded by the program
  EXPECT_EQ(document.Copy(0, document.Size()), "[\xD6\xD0]");
  EXPECT_EQ(document.Undo().HeldBytes(), 5u);  // "[12,]"; the decoded escape lay inside the paste
  size_t caret = 0;
  TextChange change = document.Undo().Undo(document, caret);
  EXPECT_EQ(document.Copy(0, document.Size()), "[12,]");  // paste and decoding go together
  EXPECT_EQ(change.from, 0u);
  EXPECT_EQ(change.inserted, 5u);
  document.Undo().Undo(document, caret);
  EXPECT_EQ(document.Copy(0, document.Size()), "[]");
  EXPECT_EQ(caret, 1u);
  EXPECT_FALSE(document.Undo().CanUndo());
  document.Undo().Redo(document, caret);
  document.Undo().Redo(document, caret);
  EXPECT_EQ(document.Copy(0, document.Size()), "[\xD6\xD0]");
  EXPECT_EQ(caret, 4u);  // after the paste
  EXPECT_FALSE(document.Undo().CanRedo());
}

}  // namespace
}  // namespace qoxa::textview
