// The item tables of an import: rows of the tree view found from the parents, and labels and
// paths made on demand equal to those of the walk in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/TreeImport.h"
#include "app/TreeRows.h"
#include "app/TreeWalk.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::app::testing {
namespace {

// The rows the view sees: every item's children in list order, its row among them, and the
// count of children taken from the document, asked in two orders a view might use.
TEST(TreeRows, ChildrenAndRowsFromTheParents) {
  struct Case {
    const char* source;
    std::vector<std::vector<int>> children;  // per item
  };
  const Case cases[] = {
      {"1", {{}}},
      {"[]", {{}}},
      {R"({"a":[1,{"b":2}],"c":3})", {{1, 5}, {2, 3}, {}, {4}, {}, {}}},
      {"[[[1]],2,[3,[]]]", {{1, 4, 5}, {2}, {3}, {}, {}, {6, 7}, {}, {}}},
      {R"({"a":{"x":1},"a":2})", {{1, 3}, {2}, {}, {4}, {}}},  // the repeated name shows its first value again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const auto items = ComputeTreeItems(c.source, Mode::Jy);
    ASSERT_EQ(items->Size(), c.children.size());
    const int count = static_cast<int>(items->Size());
    for (const bool deepestFirst : {true, false}) {
      SCOPED_TRACE(deepestFirst ? "deepest first" : "root first");
      const TreeRows rows(items.get());
      EXPECT_EQ(rows.ChildCount(-1), 1);
      EXPECT_EQ(rows.ChildAt(-1, 0), 0);
      EXPECT_EQ(rows.RowOf(0), 0);
      for (int step = 0; step < count; ++step) {
        const int item = deepestFirst ? count - 1 - step : step;
        const std::vector<int>& expected = c.children[static_cast<size_t>(item)];
        ASSERT_EQ(rows.ChildCount(item), static_cast<int>(expected.size())) << item;
        for (size_t row = 0; row < expected.size(); ++row) {
          EXPECT_EQ(rows.ChildAt(item, static_cast<int>(row)), expected[row]);
          EXPECT_EQ(rows.RowOf(expected[row]), static_cast<int>(row));
        }
        EXPECT_EQ(rows.ChildAt(item, static_cast<int>(expected.size())), -1);
      }
    }
  }
}

// Listed in source order, the same items come in the order the text writes each object's
// members, with the same labels and paths; every item is found again in the other order.
TEST(TreeItems, SourceOrderListsTheSameItemsAsWritten) {
  struct Case {
    const char* source;
    std::vector<std::string> labels;  // in source order
  };
  const Case cases[] = {
      {R"({"b":1,"a":{"y":[2],"x":3}})", {"对象", "b: 1", "a: 对象", "y: 数组", "[0] 2", "x: 3"}},
      {R"([{"d":1,"c":2},{"f":{"h":1,"g":2},"e":0}])",
       {"数组", "[0] 对象", "d: 1", "c: 2", "[1] 对象", "f: 对象", "h: 1", "g: 2", "e: 0"}},
      {R"({"b":{"x":1},"a":0,"b":2})", {"对象", "b: 对象", "x: 1", "a: 0", "b: 对象", "x: 1"}},  // repeated name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const auto library = ComputeTreeItems(c.source, Mode::Jy);
    const auto source = ReorderTreeItems(*library, MemberOrder::Source);
    ASSERT_EQ(source->Size(), c.labels.size());
    EXPECT_EQ(source->Order(), MemberOrder::Source);
    EXPECT_EQ(&source->Document(), &library->Document());  // shared, not parsed again
    std::string label, path, other;
    for (size_t item = 0; item < source->Size(); ++item) {
      source->Label(item, label);
      EXPECT_EQ(Utf8(label), c.labels[item]) << item;
      // The same item in library order: same label and path.
      const int same = library->SameItemAs(*source, static_cast<int>(item));
      ASSERT_GE(same, 0) << item;
      library->Label(static_cast<size_t>(same), other);
      EXPECT_EQ(other, label);
      source->Path(item, path);
      library->Path(static_cast<size_t>(same), other);
      EXPECT_EQ(other, path);
      // Back again: the item itself, or for a repeated name the first item that shows its value.
      const int back = source->SameItemAs(*library, same);
      ASSERT_GE(back, 0);
      EXPECT_EQ(source->Node(static_cast<size_t>(back)), source->Node(item));
      EXPECT_LE(back, static_cast<int>(item));
    }
    // The walk that find uses lists them the same way.
    TreeWalk walk(source->Document(), Mode::Jy, false, MemberOrder::Source);
    for (size_t item = 0; walk.Next(); ++item) {
      walk.Label(label);
      EXPECT_EQ(Utf8(label), c.labels[item]);
    }
    EXPECT_EQ(ComputeTreeItems(c.source, Mode::Jy, {}, MemberOrder::Source)->Nodes(), source->Nodes());
    EXPECT_EQ(source->SameItemAs(*library, -1), -1);
  }
}

// Opening item after item, from the root down in list order, reads the children of the first
// ones and then answers from the index of all children: once thousands of items were opened
// (thousands of small arrays), or once the reading adds up to several times the document (deep
// nesting whose last child at each level is at the end). The answers agree with the parents,
// also while the index is built a slice at a time.
TEST(TreeRows, SameRowsOnceTheIndexTakesOver) {
  std::string wide = "[";
  for (int i = 0; i < 5000; ++i) wide += "[1],";
  wide += "[1]]";
  std::string deep;
  for (int level = 0; level < 300; ++level) deep += "[";
  deep += "1";
  for (int level = 0; level < 300; ++level) deep += ",2]";
  for (const std::string& source : {wide, deep}) {
    SCOPED_TRACE(source.substr(0, 12));
    const auto items = ComputeTreeItems(source, Mode::Jy);
    const int count = static_cast<int>(items->Size());
    std::vector<std::vector<int>> children(static_cast<size_t>(count));
    for (int item = 1; item < count; ++item)
      children[static_cast<size_t>(items->Parent(static_cast<size_t>(item)))].push_back(item);
    // The index built at once, and in small slices while the children are still read.
    for (const size_t slice : {size_t{1} << 20, size_t{1}, size_t{7}}) {
      SCOPED_TRACE(slice);
      TreeRows rows(items.get());
      rows.SetIndexSlice(slice);
      for (int item = 0; item < count; ++item) {
        const std::vector<int>& expected = children[static_cast<size_t>(item)];
        ASSERT_EQ(rows.ChildCount(item), static_cast<int>(expected.size())) << item;
        for (size_t row = 0; row < expected.size(); ++row) {
          ASSERT_EQ(rows.ChildAt(item, static_cast<int>(row)), expected[row]) << item;
          ASSERT_EQ(rows.RowOf(expected[row]), static_cast<int>(row)) << item;
        }
      }
    }
  }
}

// Labels and paths asked for one item at a time equal those of the walk, in every Mode, on a
// document with repeated names, escapes, Chinese names and nesting.
TEST(TreeItems, OnDemandTextsEqualTheWalk) {
  const std::string source = Gb(R"({"名称":[1,"a\"b",{"x_1":null,"x_1":true}],"a b":{"k":[[],{}]},"k":-2.5e+3,"":"",)"
                                R"("it's":{"a.b":["\u4e2d"]},"n":{"m":{"o":[0,[1,[2]]]}},"k":0})");
  for (Mode mode : {Mode::Jy, Mode::Zy, Mode::Hx, Mode::E2ee}) {
    const auto items = ComputeTreeItems(source, mode);
    TreeWalk walk(items->Document(), mode, true);
    std::string walkLabel, label, path;
    size_t count = 0;
    while (walk.Next()) {
      ASSERT_LT(walk.Position(), items->Size());
      walk.Label(walkLabel);
      items->Label(walk.Position(), label);
      items->Path(walk.Position(), path);
      EXPECT_EQ(label, walkLabel);
      EXPECT_EQ(path, walk.Path());
      EXPECT_EQ(items->Level(walk.Position()), walk.Level());
      ++count;
    }
    EXPECT_EQ(count, items->Size());
  }
}

TEST(TreeImport, CancelledImportGivesNothing) {
  platform::WorkProgress progress;
  progress.RequestCancel();
  std::string source = "[";
  for (int i = 0; i < 200000; ++i) source += "[1,2],";
  source += "0]";
  EXPECT_EQ(ComputeTreeItems(source, Mode::Jy, platform::ProgressStep(&progress, 0, 1)), nullptr);

  // Cancelled during the import: the window keeps its tree, its paths and its boxes, and the
  // import button comes back.
  TestWindow t;
  t.SetSource("[true]");
  t.commands.OnImportClicked();
  t.window.SetText(EditBox::Path, "[0]");
  t.window.SetText(EditBox::Find, "true");
  ASSERT_TRUE(t.commands.BeginImport());
  EXPECT_FALSE(t.window.IsEnabled(PushButton::Import));
  t.commands.FinishImport(ComputeTreeItems(source, Mode::Jy, platform::ProgressStep(&progress, 0, 1)));
  EXPECT_EQ(t.Items(), (std::vector<Item>{{"数组", "", 0}, {"[0] true", "[0]", 1}}));
  EXPECT_EQ(t.TextOf(EditBox::Path), "[0]");
  EXPECT_EQ(t.TextOf(EditBox::Find), "true");
  EXPECT_TRUE(t.window.IsEnabled(PushButton::Import));
  EXPECT_EQ(Utf8(t.window.Caption(PushButton::Import)), "导入树");
}

TEST(TreeImport, ProgressRisesToTheEnd) {
  platform::WorkProgress progress;
  std::string source = "[";
  for (int i = 0; i < 300000; ++i) source += "{\"a\":[1,2]},";
  source += "0]";
  const auto items = ComputeTreeItems(source, Mode::Jy, platform::ProgressStep(&progress, 0, 1));
  ASSERT_NE(items, nullptr);
  EXPECT_GT(progress.Share(), 0.9);
  EXPECT_LE(progress.Share(), 1.0);
}

}  // namespace
}  // namespace qoxa::app::testing
