// The tree filter's walk and its label test, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/TreeFilter.h"
#include "app/TreeImport.h"

namespace qoxa::app::testing {
namespace {

TEST(LabelMatcher, PlainTextRegexAndCase) {
  struct Case {
    const char* label;  // UTF-8, or bytes as they are
    const char* pattern;
    bool regex, caseSensitive, matches;
  } cases[] = {
      {"name: “Alpha”", "ALPHA", false, false, true},
      {"name: “Alpha”", "ALPHA", false, true, false},
      {"name: “Alpha”", "Alpha", false, true, true},
      {"a.b", "a.b", false, false, true},
      {"axb", "a.b", false, false, false},  // a dot is a dot in plain text
      {"axb", "a.b", true, false, true},
      {"名称: “数据”", "数据", false, false, true},
      {"名称: “数据”", "^名称: “数", true, false, true},
      {"\x81\x41", "a", false, false, false},  // a two-byte character whose second byte is 'A'
      {"\x81\x41", "A", false, true, false},
      {"x: “ÀB”", "àb", true, false, true},  // a regular expression folds every letter
      {"abc", "(", true, false, false},      // does not compile
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " / " + c.pattern);
    const bool raw = static_cast<unsigned char>(c.label[0]) == 0x81;
    LabelMatcher matcher(Gb(c.pattern), c.regex, c.caseSensitive);
    EXPECT_EQ(matcher.Matches(raw ? c.label : Gb(c.label)), c.matches);
  }
  EXPECT_FALSE(LabelMatcher("(", true, false).Valid());
  EXPECT_TRUE(LabelMatcher("(", false, false).Valid());
}

// The items shown are the matches and every ancestor, in list order, each parent the shown
// place of the item's parent; a walk in small steps finds what one walk finds.
TEST(TreeFilterWalk, MatchesWithTheirAncestorsInListOrder) {
  const auto items = ComputeTreeItems(R"({"a":{"x":[1,"hit"],"y":2},"b":["hit",{"c":"hit"}],"d":0})", Mode::Jy);
  for (const size_t step : {size_t{1}, size_t{3}, size_t{1000}}) {
    SCOPED_TRACE(step);
    TreeFilterWalk walk(items, LabelMatcher("hit", false, false));
    while (walk.Step(step)) {
    }
    ASSERT_TRUE(walk.Done());
    const auto shown = walk.ShownItems();
    std::vector<std::string> labels;
    std::string label;
    for (size_t item = 0; item < shown->Size(); ++item) {
      shown->Label(item, label);
      labels.push_back(Utf8(label));
      // The same label as the item of the whole tree.
      std::string whole;
      items->Label(static_cast<size_t>(walk.Shown()[item]), whole);
      EXPECT_EQ(whole, label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"对象", "a: 对象", "x: 数组", "[1] “hit”", "b: 数组", "[0] “hit”",
                                                "[1] 对象", "c: “hit”"}));
    EXPECT_EQ(walk.Matches().size(), 3u);
    EXPECT_EQ(shown->Parent(3), 2);  // [1] “hit” under x
    EXPECT_EQ(shown->Parent(4), 0);  // b under the root
    EXPECT_EQ(walk.Walked(), items->Size());
  }
  TreeFilterWalk none(items, LabelMatcher("absent", false, false));
  while (none.Step(2)) {
  }
  EXPECT_EQ(none.ShownItems()->Size(), 0u);
}

}  // namespace
}  // namespace qoxa::app::testing
