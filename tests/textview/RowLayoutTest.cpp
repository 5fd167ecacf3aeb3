// Rows: where a line breaks at a width, and the rows of a whole text walked down, walked up and
// looked up from any offset agree with each other, across the segments of a long line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "textview/RowLayout.h"

namespace qoxa::textview {
namespace {

// ASCII 10 pixels wide, anything else 20.
AdvanceTable FixedWidths() {
  return AdvanceTable([](char32_t c) { return c < 0x80 ? 10.0f : 20.0f; });
}

struct BreakCase {
  std::string utf8;
  float width;
  std::vector<uint32_t> rows;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.utf8) << " at " << c.width; }

class BreakTable : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakTable, RowsBreakAtTheRightPlaces) {
  AdvanceTable widths = FixedWidths();
  std::vector<uint32_t> rows;
  BreakIntoRows(platform::Utf8ToGb18030(GetParam().utf8), widths, GetParam().width, 40, rows);
  EXPECT_EQ(rows, GetParam().rows) << GetParam().utf8;
}

INSTANTIATE_TEST_SUITE_P(Cases, BreakTable,
                         ::testing::Values(BreakCase{"aaaa,bbbb,cccc", 55, {0, 5, 10}},  // after the commas
                                           BreakCase{"aaaaaaaaaa", 35, {0, 3, 6, 9}},    // no place to break
                                           BreakCase{"a,aaaaaaaa", 55, {0, 5}},  // a comma too early is not used
                                           BreakCase{"中文中文", 45, {0, 4}},    // two bytes, twenty pixels each
                                           BreakCase{"\tab", 45, {0, 1}},        // the tab reaches 40
                                           BreakCase{"abc", 5, {0, 1, 2}},       // one character a row at least
                                           BreakCase{"", 50, {0}}));

TEST(RowLayout, WalkingDownUpAndLookingUpAgree) {
  std::string text = "[\r\n";
  std::mt19937 rng(11);
  const std::vector<std::string> pieces = {"\"名称\":", "123,", " ", "\"x\",", "\xD6\xD0", "\t", "\x90\x30\x81\x30"};
  for (int line = 0; line < 30; ++line) {
    const size_t length = line == 7 ? 200000 : rng() % 300;  // one line spans several segments
    std::string content;
    while (content.size() < length) content += pieces[rng() % pieces.size()];
    text += content + (line % 3 == 0 ? "\r\n" : "\n");
  }
  text += "]";
  TextDocument document;
  document.SetText(std::string(text));
  AdvanceTable widths = FixedWidths();
  RowLayout layout(document, widths);
  layout.SetWidth(333, 40);

  std::vector<size_t> rows{0};
  while (const auto next = layout.NextRow(rows.back())) {
    ASSERT_GT(*next, rows.back());
    rows.push_back(*next);
  }
  std::vector<size_t> upwards{rows.back()};
  while (const auto previous = layout.PreviousRow(upwards.back())) upwards.push_back(*previous);
  std::reverse(upwards.begin(), upwards.end());
  EXPECT_EQ(upwards, rows);

  for (size_t i = 0; i < rows.size(); ++i) {
    const size_t end = layout.RowEnd(rows[i]);
    // A row holds its characters up to where the next row or its line end begins, within the width.
    if (i + 1 < rows.size() && document.LineOf(rows[i + 1]) == document.LineOf(rows[i])) {
      ASSERT_EQ(end, rows[i + 1]);
    } else {
      ASSERT_EQ(end, document.LineEnd(document.LineOf(rows[i])));
    }
    float width = 0;
    for (size_t at = rows[i]; at < end; at = document.NextCaretStop(at)) {
      std::string scratch;
      char32_t c;
      platform::DecodeGb18030Char(document.Range(at, end, scratch), 0, c);
      width = c == '\t' ? (std::floor(width / 40) + 1) * 40 : width + widths.Of(c);
    }
    ASSERT_TRUE(width <= 333 || document.NextCaretStop(rows[i]) == end) << "row at " << rows[i];
  }
  for (int k = 0; k < 2000; ++k) {
    const size_t offset = document.CaretStopAtOrBefore(rng() % (text.size() + 1));
    const size_t expected = *(std::upper_bound(rows.begin(), rows.end(), offset) - 1);
    ASSERT_EQ(layout.RowStartOf(offset), expected) << offset;
  }
  EXPECT_EQ(layout.MoveRows(rows[5], 10), rows[15]);
  EXPECT_EQ(layout.MoveRows(rows[5], -10), rows[0]);
}

}  // namespace
}  // namespace qoxa::textview
