// Find next and previous: Enter in the find box, F3 and Shift+F3.
#include <gtest/gtest.h>

#include "AppTestSupport.h"

namespace qoxa::app::testing {
namespace {

TEST(FindNext, GoesRoundBothWaysAndSaysWhenNothingMatches) {
  TestWindow w;
  // Items: 0 数组, 1 [0] “ab”, 2 [1] 1, 3 [2] “b”, 4 [3] “xb”
  w.SetSource(R"(["ab",1,"b","xb"])");
  w.commands.OnImportClicked();
  w.window.SetText(EditBox::Find, "b");
  const struct {
    bool backwards;
    int expected;
  } steps[] = {
      {false, 1}, {false, 3}, {false, 4}, {false, 1},  // from the first item on, round at the end
      {true, 4},  {true, 3},  {true, 1},  {true, 4},   // and back, round at the start
  };
  for (const auto& step : steps) {
    w.commands.OnFindNext(step.backwards);
    EXPECT_EQ(w.window.CurrentItem(), step.expected);
  }
  EXPECT_EQ(w.TextOf(EditBox::Path), "[3]");  // node selection ran for the item found
  EXPECT_EQ(w.window.Status(StatusPart::Notice), "");

  w.window.SetText(EditBox::Find, Gb("无"));
  w.commands.OnFindNext(false);
  EXPECT_EQ(w.window.CurrentItem(), 4);
  EXPECT_EQ(Utf8(w.window.Status(StatusPart::Notice)), "未找到");

  // With no current item, previous starts from the last item; a match clears the notice.
  w.SetSource(R"(["b",2,"b"])");
  w.commands.OnImportClicked();
  w.window.SetText(EditBox::Find, "b");
  w.commands.OnFindNext(true);
  EXPECT_EQ(w.window.CurrentItem(), 3);
  EXPECT_EQ(w.window.Status(StatusPart::Notice), "");
}

TEST(FindNext, EmptyTreeFindsNothing) {
  TestWindow w;
  w.commands.OnFindNext(false);
  EXPECT_EQ(w.window.CurrentItem(), -1);
  EXPECT_EQ(Utf8(w.window.Status(StatusPart::Notice)), "未找到");
}

}  // namespace
}  // namespace qoxa::app::testing
