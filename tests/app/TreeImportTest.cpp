/*
 * Imports each case's source through a headless window in every Mode the case lists and compares
 * the resulting items (label, path, depth) with a fixed table, then checks the path table's size,
 * the expansion state and that no message was shown. The other tests drive the same import to
 * check tree parents, the Import button's state while the tree is being loaded, an empty source, a
 * second import, the sharing of the source text, very deep nesting and the order of thousands of
 * members.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "tests/support/CaseText.h"
#include "treeengine/DocMemberTable.h"

namespace qoxa::app::testing {
namespace {

// One source and the items it must give in each of its Modes; the third number of an item is 0 for
// the root and rises by two per level below the first, so "k" under "[2]" has 3.
struct ImportCase {
  const char* name;
  const char* source;  // UTF-8
  std::vector<Mode> modes;
  std::vector<Item> items;
};

// kLooseModes is every Mode but Jy: the cases show that only Jy brackets names holding a digit or
// an underscore.
const std::vector<Mode> kAllModes{Mode::Jy, Mode::Zy, Mode::Hx, Mode::E2ee};
const std::vector<Mode> kLooseModes{Mode::Zy, Mode::Hx, Mode::E2ee};

// Edge cases kept here: "x" gives a single empty item, a trailing comma keeps the values read
// before it, and a repeated name shows its first value on both items.
const ImportCase kImportCases[] = {
    {"MixedArray",
     R"([1,"a",{"k":null}])",
     kAllModes,
     {{"数组", "", 0}, {"[0] 1", "[0]", 1}, {"[1] “a”", "[1]", 1}, {"[2] 对象", "[2]", 1}, {"k: null", "[2].k", 3}}},
    {"MembersInBucketOrder", R"({"b":1,"a":2})", kAllModes, {{"对象", "", 0}, {"a: 2", "a", 1}, {"b: 1", "b", 1}}},
    {"SpaceInNameIsBracketed", R"({"a b":1})", kAllModes, {{"对象", "", 0}, {"a b: 1", "['a b']", 1}}},
    {"DigitInNameJy",
     R"({"x1":{"y":2}})",
     {Mode::Jy},
     {{"对象", "", 0}, {"x1: 对象", "['x1']", 1}, {"y: 2", "['x1'].y", 3}}},
    {"DigitInNameOtherModes",
     R"({"x1":{"y":2}})",
     kLooseModes,
     {{"对象", "", 0}, {"x1: 对象", "x1", 1}, {"y: 2", "x1.y", 3}}},
    {"UnderscoreJy", R"({"_id":1})", {Mode::Jy}, {{"对象", "", 0}, {"_id: 1", "['_id']", 1}}},
    {"UnderscoreOtherModes", R"({"_id":1})", kLooseModes, {{"对象", "", 0}, {"_id: 1", "_id", 1}}},
    {"ChineseNameBracketedEverywhere", R"({"数据":1})", kAllModes, {{"对象", "", 0}, {"数据: 1", "['数据']", 1}}},
    {"EmptyName", R"({"":1})", kAllModes, {{"对象", "", 0}, {": 1", "['']", 1}}},
    {"EachNameJudgedAlone",
     R"({"a1":1,"z":2})",
     {Mode::Jy},
     {{"对象", "", 0}, {"a1: 1", "['a1']", 1}, {"z: 2", "z", 1}}},
    {"QuoteInNameNotEscaped",
     R"({"it's":{"a.b":[true]}})",
     {Mode::Zy},
     {{"对象", "", 0},
      {"it's: 对象", "['it's']", 1},
      {"a.b: 数组", "['it's']['a.b']", 3},
      {"[0] true", "['it's']['a.b'][0]", 5}}},
    {"ScalarRoot", "123", kAllModes, {{"123", "", 0}}},
    {"StringRoot", R"("text")", kAllModes, {{"“text”", "", 0}}},
    {"NothingReadable", "x", kAllModes, {{"", "", 0}}},
    {"PartialDocument", "[1,\n2,]", kAllModes, {{"数组", "", 0}, {"[0] 1", "[0]", 1}, {"[1] 2", "[1]", 1}}},
    {"RepeatedNameTakesFirstValue",
     R"({"a":1,"a":2})",
     kAllModes,
     {{"对象", "", 0}, {"a: 1", "a", 1}, {"a: 1", "a", 1}}},
    {"NestedArrays",
     R"([[[]],{"k":[{}]}])",
     {Mode::Jy},
     {{"数组", "", 0},
      {"[0] 数组", "[0]", 1},
      {"[0] 数组", "[0][0]", 3},
      {"[1] 对象", "[1]", 1},
      {"k: 数组", "[1].k", 3},
      {"[0] 对象", "[1].k[0]", 5}}},
};

// Lets gtest name a failing case by its name and its source text.
void PrintTo(const ImportCase& c, std::ostream* os) {
  *os << c.name << " ";
  qoxa::testing::PrintCaseText(c.source, os);
}

class ImportCases : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ImportCases, LabelsPathsAndDepths) {
  const ImportCase& c = GetParam();
  // A fresh window for each Mode, so one Mode's import leaves nothing for the next.
  for (Mode mode : c.modes) {
    TestWindow t;
    // The checked radio button decides which Mode the import uses.
    t.window.SetChecked(RadioOf(mode), true);
    t.SetSource(c.source);
    t.commands.OnImportClicked();
    SCOPED_TRACE(NameOf(mode));
    EXPECT_EQ(t.Items(), c.items);
    // The path table holds exactly one path per tree item.
    EXPECT_EQ(t.commands.PathTable().Size(), t.window.Tree().Size());
    EXPECT_TRUE(t.window.IsExpanded(0)) << "the root is expanded after the import";
    for (int i = 1; i < t.window.TreeItemCount(); ++i) EXPECT_FALSE(t.window.IsExpanded(i));
    EXPECT_TRUE(t.window.Messages().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Import, ImportCases, ::testing::ValuesIn(kImportCases));

// Each item's parent must be the nearest earlier item one level up.
TEST(Import, HierarchyFollowsDepths) {
  TestWindow t;
  t.SetSource(R"({"a":[1,{"b":2}],"c":3})");
  t.commands.OnImportClicked();
  // items: 对象, a: 数组, [0] 1, [1] 对象, b: 2, c: 3
  ASSERT_EQ(t.window.TreeItemCount(), 6);
  std::vector<int32_t> parents;
  for (size_t i = 0; i < t.window.Tree().Size(); ++i) parents.push_back(t.window.Tree().Parent(i));
  // For example "b: 2" at index 4 sits under "[1] 对象" at 3, and "c: 3" goes back to the root at 0.
  EXPECT_EQ(parents, (std::vector<int32_t>{-1, 0, 1, 1, 3, 0}));
}

// The button shows "请稍后" and is disabled while the import runs, and the boxes are cleared.
class ObservingWindow : public HeadlessServices {
 public:
  // Records the Import button's caption and state at the moment the tree is handed over, that is,
  // while the import still runs, then loads the tree as usual.
  void LoadTree(std::shared_ptr<const TreeItems> items) override {
    captionDuringLoad = Caption(PushButton::Import);
    enabledDuringLoad = IsEnabled(PushButton::Import);
    HeadlessServices::LoadTree(std::move(items));
  }
  std::string captionDuringLoad;
  // Starts true so that a LoadTree that is never called fails the check that it was disabled.
  bool enabledDuringLoad = true;
};

// MainCommands is built on the observing window directly, so its LoadTree override is the one
// called.
TEST(Import, ButtonBusyWhileRunningAndBoxesCleared) {
  ObservingWindow window;
  MainCommands commands(window);
  window.SetText(EditBox::Source, "[1]");
  window.SetText(EditBox::Path, "old path");
  window.SetText(EditBox::Result, "old result");
  window.SetText(EditBox::Find, "old find");
  commands.OnImportClicked();
  EXPECT_EQ(Utf8(window.captionDuringLoad), "请稍后");
  EXPECT_FALSE(window.enabledDuringLoad);
  EXPECT_EQ(Utf8(window.Caption(PushButton::Import)), "导入树");
  EXPECT_TRUE(window.IsEnabled(PushButton::Import));
  for (EditBox box : {EditBox::Path, EditBox::Result, EditBox::Find}) EXPECT_EQ(window.Text(box), "");
  EXPECT_EQ(window.Text(EditBox::Source), "[1]");
}

// A first import gives a tree to compare with; the empty import must show exactly one message and
// leave the tree, the boxes and the caption as they were.
TEST(Import, EmptySourceShowsMessageAndChangesNothing) {
  TestWindow t;
  t.SetSource("[1]");
  t.commands.OnImportClicked();
  const auto before = t.Items();
  t.SetSource("");
  t.window.SetText(EditBox::Path, "[0]");
  t.window.SetText(EditBox::Result, "1");
  t.commands.OnImportClicked();
  ASSERT_EQ(t.window.Messages().size(), 1u);
  EXPECT_EQ(Utf8(t.window.Messages()[0].text), "JSON原文本内容为空，请输入数据！");
  EXPECT_EQ(Utf8(t.window.Messages()[0].title), "json解析");
  EXPECT_EQ(t.Items(), before);
  EXPECT_EQ(t.TextOf(EditBox::Path), "[0]");
  EXPECT_EQ(t.TextOf(EditBox::Result), "1");
  EXPECT_EQ(Utf8(t.window.Caption(PushButton::Import)), "导入树");
}

TEST(Import, ReplacesThePreviousTreeAndPathTable) {
  TestWindow t;
  t.SetSource(R"({"a":{"b":{"c":1}}})");
  t.commands.OnImportClicked();
  t.SetSource("[true]");
  t.commands.OnImportClicked();
  EXPECT_EQ(t.Items(), (std::vector<Item>{{"数组", "", 0}, {"[0] true", "[0]", 1}}));
}

// The import's document reads the source box's own string, no copy of it, and a new text of
// the box (of the same size, set or adopted) leaves the bytes the tree reads as they were.
TEST(Import, DocumentSharesTheSourceTextAndKeepsItThroughEdits) {
  TestWindow t;
  t.SetSource(R"({"k\n":"v\t","n":1E2})");
  t.commands.OnImportClicked();
  const auto before = t.Items();
  ASSERT_EQ(before.size(), 3u);
  // Three owners: the box, the document, and the pointer this call returns.
  EXPECT_EQ(t.window.SharedSourceText().use_count(), 3);  // the box, the document and this one
  t.SetSource(R"({"x\n":"y\t","m":2E3})");
  EXPECT_EQ(t.Items(), before);
  // A text of another length is adopted; the items must still come from the bytes the document
  // holds.
  t.window.AdoptText(EditBox::Source, std::string(before.size() * 8, ' '));
  EXPECT_EQ(t.Items(), before);
}

// Nesting far beyond what the document keeps: the import walks whatever was stored, without
// deep recursion, and the depths keep rising by two per level.
TEST(Import, DeepNestingSurvives) {
  TestWindow t;
  // Brackets are only opened, never closed, and far more than the document keeps.
  std::string source(100000, '[');
  t.SetSource(source);
  t.commands.OnImportClicked();
  const TreeItems& tree = t.window.Tree();
  ASSERT_GT(tree.Size(), 100u);
  ASSERT_EQ(t.commands.PathTable().Size(), tree.Size());
  for (size_t i = 1; i < tree.Size(); ++i) {
    // Item i is at level i and its path is "[0]" repeated i times, so 3 * i characters.
    ASSERT_EQ(tree.Level(i), static_cast<int>(i));
    ASSERT_EQ(t.commands.PathTable().At(i).size(), 3 * i);  // "[0]" once per level
  }
  EXPECT_EQ(t.window.TreeLevel(static_cast<int>(tree.Size()) - 1), static_cast<int>(tree.Size()) - 1);
}

TEST(Import, ManyMembersKeepBucketOrderAndPaths) {
  TestWindow t;
  std::string source = "{";
  for (int i = 0; i < 5000; ++i) source += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  source += "}";
  // In zy a name like "k12" is its own path, unbracketed, which the label check relies on.
  t.window.SetChecked(RadioButton::Zy, true);
  t.SetSource(source);
  t.commands.OnImportClicked();
  const auto items = t.Items();
  ASSERT_EQ(items.size(), 5001u);
  // Both start below any member, so the first member passes.
  int lastBucket = 0;
  int lastNumber = -1;
  for (size_t i = 1; i < items.size(); ++i) {
    const std::string& name = items[i].path;
    // Each value equals its name's number, so "k12" must read "k12: 12".
    ASSERT_EQ(items[i].label, name + ": " + name.substr(1));
    // By bucket, and in document order inside a bucket.
    const int bucket = tree::DocMemberTable::BucketOf(tree::DocMemberTable::Hash(name));
    const int number = std::stoi(name.substr(1));
    ASSERT_GE(bucket, lastBucket);
    if (bucket == lastBucket) {
      ASSERT_GT(number, lastNumber);
    }
    lastBucket = bucket;
    lastNumber = number;
  }
}

}  // namespace
}  // namespace qoxa::app::testing
