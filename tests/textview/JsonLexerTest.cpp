// The JSON colours: a table of small texts with the colour of every byte, and colours computed
// row by row from checkpoints against colours computed for the whole line at once.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "textview/JsonLexer.h"

namespace qoxa::textview {
namespace {

// One letter per byte: . plain, P punctuation, K key, S string, E escape, N number, W keyword.
std::string Letters(std::string_view text, const std::vector<ColourSpan>& spans, size_t from, size_t to) {
  std::string letters(to - from, '.');
  for (const ColourSpan& span : spans) {
    const char letter = ".PKSENW"[static_cast<int>(span.colour)];
    for (size_t i = span.from; i < span.to; ++i) letters[i - from] = letter;
  }
  (void)text;
  return letters;
}

std::string ColoursOf(std::string_view text) {
  std::vector<ColourSpan> spans;
  ColourRow(text, 0, LexState::Outside, 0, text.size(), spans);
  return Letters(text, spans, 0, text.size());
}

struct Case {
  std::string text;
  std::string colours;
};

void PrintTo(const Case& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class ColourTable : public ::testing::TestWithParam<Case> {};

TEST_P(ColourTable, EveryByteGetsItsColour) { EXPECT_EQ(ColoursOf(GetParam().text), GetParam().colours); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ColourTable,
    ::testing::Values(Case{R"({"a":1})", "PKKKPNP"}, Case{R"({"k" : "v\n\u4e2dx"})", "PKKK.P.SSEEEEEEEESSP"},
                      Case{"[true,false,null,nul,-1.5e+3]", "PWWWWPWWWWWPWWWWP...PNNNNNNNP"},
                      // The second byte of a two-byte character is no backslash: the quote ends the key.
                      Case{"{\"\x81\x5C\":1}", "PKKKKPNP"}, Case{R"({"a\"b":"\"")", "PKKEEKKPSEES"},
                      Case{R"(["ab)", "PSSS"},  // a string the text leaves open
                      Case{"\"x\" \r\n :", "KKK....P"}));

// Rows coloured from any place the lexer can stop at colour exactly as the whole line does.
TEST(ColourRow, RowsFromCheckpointsMatchTheWholeLine) {
  const std::vector<std::string> pieces = {"{\"key\":",
                                           "\"va\\\"lue\"",
                                           ",",
                                           "[",
                                           "]",
                                           "}",
                                           "-12.5e+3",
                                           "true",
                                           " ",
                                           "\\u4e2d",
                                           "\"\\u4e2d\\\\\"",
                                           "\"\xD6\xD0\x81\x5C\"",
                                           "\x90\x30\x81\x30",
                                           "\"",
                                           "null",
                                           ":",
                                           "\\"};
  std::mt19937 rng(7);
  std::string text;
  while (text.size() < 20000) text += pieces[rng() % pieces.size()];
  const std::string whole = ColoursOf(text);
  for (int round = 0; round < 300; ++round) {
    const size_t cut = rng() % text.size();
    LexState state = LexState::Outside;
    const LexStop stop = LexAdvance(text, 0, cut, text.size(), state);
    ASSERT_TRUE(stop.atStop || stop.position == text.size());
    ASSERT_GE(stop.position, cut);
    const size_t rowFrom = std::min(text.size(), stop.position + rng() % 300);
    const size_t rowTo = std::min(text.size(), rowFrom + 1 + rng() % 200);
    std::vector<ColourSpan> spans;
    ColourRow(text, stop.position, state, rowFrom, rowTo, spans);
    ASSERT_EQ(Letters(text, spans, rowFrom, rowTo), whole.substr(rowFrom, rowTo - rowFrom))
        << "lexed from " << stop.position << ", row " << rowFrom << "-" << rowTo;
  }
}

// The lexer run in pieces with a limit stops where one run stops, in the same state.
TEST(LexAdvance, PiecesAgreeWithOneRun) {
  const std::string text = R"({"a":"x\"y\u4e2d","b":[1,2,"\\"],"c":"中文)" + std::string(100, 'z') + "\",\"d\":null}";
  for (size_t limit = 1; limit < text.size(); limit += 3) {
    LexState pieces = LexState::Outside;
    LexStop stop = LexAdvance(text, 0, text.size(), limit, pieces);
    ASSERT_FALSE(stop.atStop);
    stop = LexAdvance(text, stop.position, text.size(), text.size(), pieces);
    LexState once = LexState::Outside;
    const LexStop whole = LexAdvance(text, 0, text.size(), text.size(), once);
    EXPECT_EQ(pieces, once) << limit;
    EXPECT_EQ(stop.position, whole.position) << limit;
  }
}

}  // namespace
}  // namespace qoxa::textview
