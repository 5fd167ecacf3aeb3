// The rows a tree view shows for the open items, against a plain recomputation after every step
// of a random series of opening and closing, on documents that span several blocks of items; and
// the rows and outline readied for a view off its thread, against those the view makes itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/PreparedTree.h"
#include "app/TreeImport.h"
#include "app/TreeItems.h"
#include "app/TreeOutline.h"
#include "app/TreeRows.h"

namespace qoxa::app::testing {
namespace {

// Random nesting: arrays and objects of up to `width` values, leaves below `depth`.
void AppendRandomValue(std::mt19937& random, int depth, int width, std::string& out) {
  const int kind = depth <= 0 ? 0 : static_cast<int>(random() % 3);
  if (kind == 0) {
    out += std::to_string(random() % 100);
    return;
  }
  const int count = static_cast<int>(random() % static_cast<unsigned>(width));
  out += kind == 1 ? '[' : '{';
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    if (kind == 2) out += "\"k" + std::to_string(i) + "\":";
    AppendRandomValue(random, depth - 1, width, out);
  }
  out += kind == 1 ? ']' : '}';
}

// The rows as the open states say: every item whose items above are all open, in list order.
std::vector<int> ExpectedRows(const TreeItems& items, const std::vector<bool>& open) {
  std::vector<int> rows;
  std::vector<bool> shown(items.Size());
  for (size_t item = 0; item < items.Size(); ++item) {
    const int parent = items.Parent(item);
    shown[item] = parent < 0 || (shown[static_cast<size_t>(parent)] && open[static_cast<size_t>(parent)]);
    if (shown[item]) rows.push_back(static_cast<int>(item));
  }
  return rows;
}

void ExpectOutline(const TreeOutline& outline, const TreeItems& items, const std::vector<bool>& open,
                   std::mt19937& random) {
  const std::vector<int> expected = ExpectedRows(items, open);
  ASSERT_EQ(outline.RowCount(), static_cast<int>(expected.size()));
  std::vector<int> walked;  // row after row, as a view paints them
  for (int item = outline.ItemAt(0); item >= 0; item = outline.NextShown(item)) walked.push_back(item);
  ASSERT_EQ(walked, expected);
  for (int sample = 0; sample < 40; ++sample) {
    const int row = static_cast<int>(random() % expected.size());
    ASSERT_EQ(outline.ItemAt(row), expected[static_cast<size_t>(row)]) << row;
    ASSERT_EQ(outline.RowOf(expected[static_cast<size_t>(row)]), row);
    const int item = static_cast<int>(random() % items.Size());
    const bool shown = std::binary_search(expected.begin(), expected.end(), item);
    ASSERT_EQ(outline.IsShown(item), shown) << item;
    if (!shown) {
      ASSERT_EQ(outline.RowOf(item), -1);
    }
    ASSERT_EQ(outline.IsOpen(item), open[static_cast<size_t>(item)]) << item;
  }
  EXPECT_EQ(outline.ItemAt(-1), -1);
  EXPECT_EQ(outline.ItemAt(outline.RowCount()), -1);
}

TEST(TreeOutline, RowsFollowEveryOpeningAndClosing) {
  std::mt19937 random(20261212);
  std::string deep = "[";  // chains of nesting, a sibling after each level, together longer than a block
  for (int chain = 0; chain < 8; ++chain) {
    if (chain > 0) deep += ',';
    for (int level = 0; level < 300; ++level) deep += "[";
    deep += "1";
    for (int level = 0; level < 300; ++level) deep += ",2]";
  }
  deep += "]";
  std::vector<std::string> sources{deep};
  for (const auto& [depth, width] : {std::pair{4, 14}, std::pair{9, 5}}) {
    std::string source = "[";
    for (int i = 0; i < 300; ++i) {
      if (i > 0) source += ',';
      AppendRandomValue(random, depth, width, source);
    }
    sources.push_back(source + "]");
  }
  for (const std::string& source : sources) {
    const auto items = ComputeTreeItems(source, Mode::Jy);
    const int count = static_cast<int>(items->Size());
    SCOPED_TRACE(std::to_string(count) + " items");
    ASSERT_GT(count, 3000);
    std::vector<int> containers;
    for (int item = 0; item < count; ++item)
      if (items->ChildCount(static_cast<size_t>(item)) > 0) containers.push_back(item);
    std::vector<bool> open(static_cast<size_t>(count));
    TreeOutline outline(*items);
    ExpectOutline(outline, *items, open, random);
    EXPECT_FALSE(outline.SetOpen(count - 1, true)) << "a leaf stays closed";
    for (int step = 0; step < 300; ++step) {
      const int item = containers[random() % containers.size()];
      const bool opening = random() % 3 != 0;
      switch (random() % 8) {
        case 0: {  // everything below
          outline.SetOpenBelow(item, opening);
          const int end = [&] {  // the end of the item's stretch: where an item not below it starts
            int last = item + 1;
            while (last < count) {
              int above = items->Parent(static_cast<size_t>(last));
              while (above > item) above = items->Parent(static_cast<size_t>(above));
              if (above != item) break;
              ++last;
            }
            return last;
          }();
          for (int below = item; below < end; ++below)
            open[static_cast<size_t>(below)] = opening && items->ChildCount(static_cast<size_t>(below)) > 0;
          break;
        }
        case 1: {  // made visible, as selecting a hidden item does
          const int target = static_cast<int>(random() % static_cast<unsigned>(count));
          outline.OpenAbove(target);
          for (int above = items->Parent(static_cast<size_t>(target)); above >= 0;
               above = items->Parent(static_cast<size_t>(above)))
            open[static_cast<size_t>(above)] = true;
          break;
        }
        default:
          EXPECT_EQ(outline.SetOpen(item, opening), open[static_cast<size_t>(item)] != opening);
          open[static_cast<size_t>(item)] = opening;
      }
      ExpectOutline(outline, *items, open, random);
      if (HasFatalFailure()) return;
    }
  }
}

// What a view would do after handing new items over: open the root, then make items shown and
// open; the prepared tree has done it already. Its rows answer as rows found on demand do.
TEST(PreparedTree, OpensAsTheViewWouldAndFindsTheSameRows) {
  std::mt19937 random(20261213);
  std::string source = "[";
  for (int i = 0; i < 200; ++i) {
    if (i > 0) source += ',';
    AppendRandomValue(random, 6, 8, source);
  }
  const auto items = ComputeTreeItems(source + "]", Mode::Jy);
  const int count = static_cast<int>(items->Size());
  ASSERT_GT(count, 3000);
  const auto anyItem = [&] { return static_cast<int>(random() % static_cast<unsigned>(count)); };
  struct Case {
    const char* what;
    TreeOpening opening;
  } cases[] = {
      {"the root alone", {}},
      {"an item shown and open, looked up", {false, {anyItem()}, {anyItem()}}},
      {"several, one below another", {false, {anyItem(), anyItem(), count - 1, 0}, {count - 1, 0}}},
      {"everything", {true, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PreparedTree prepared(items, false, c.opening);
    ASSERT_EQ(prepared.items, items);
    TreeOutline byHand(*items);
    std::vector<bool> open(static_cast<size_t>(count));
    const auto openItem = [&](int item) {
      if (byHand.SetOpen(item, true) || byHand.IsOpen(item)) open[static_cast<size_t>(item)] = true;
    };
    if (c.opening.everything) {
      for (int item = 0; item < count; ++item) openItem(item);
    } else {
      openItem(0);
      for (const int item : c.opening.open) {
        for (int above = items->Parent(static_cast<size_t>(item)); above >= 0;
             above = items->Parent(static_cast<size_t>(above)))
          openItem(above);
        openItem(item);
      }
    }
    ExpectOutline(prepared.outline, *items, open, random);
    const TreeRows onDemand(items.get());
    for (int sample = 0; sample < 200; ++sample) {
      const int item = sample < 2 && !c.opening.lookedUp.empty() ? c.opening.lookedUp[0] : anyItem();
      ASSERT_EQ(prepared.rows.RowOf(item), onDemand.RowOf(item)) << item;
      ASSERT_EQ(prepared.rows.ChildCount(item), onDemand.ChildCount(item)) << item;
      const int row = onDemand.ChildCount(item) > 0 ? static_cast<int>(random() % static_cast<unsigned>(onDemand.ChildCount(item))) : 0;
      ASSERT_EQ(prepared.rows.ChildAt(item, row), onDemand.ChildAt(item, row)) << item;
    }
  }
  const PreparedTree none(nullptr, false, {});
  EXPECT_EQ(none.outline.RowCount(), 0);
}

}  // namespace
}  // namespace qoxa::app::testing
