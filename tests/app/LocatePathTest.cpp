// A typed path read back: Enter in the path box in every Mode, the forms of other dialects and the
// standard syntaxes, the stopping place with the names offered, and the round trip of every item.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/Dialect.h"
#include "app/PathForm.h"
#include "app/TreeItemTexts.h"

namespace qoxa::app::testing {
namespace {

constexpr std::string_view kDocument =
    R"({"data":{"list":[{"name":"a","id":1},{"name":"b","id":2},{"name":"d","nme2":4,"named":5}]},)"
    R"("a b":{"x.y":1},"数据":[true,"值"],"t~/":7})";

struct LocateCase {
  Mode mode;
  std::string path;       // typed (UTF-8)
  std::string item;       // the label of the item selected ("" none)
  std::string result;     // the result box (UTF-8), checked when found unless "*"
  std::string status;     // the status line's notice (UTF-8)
  std::string pathAfter;  // the path box afterwards ("" unchanged)
};

void PrintTo(const LocateCase& c, std::ostream* os) { *os << NameOf(c.mode) << " " << c.path; }

class LocatePath : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocatePath, SelectsTheItemShowsTheValueOrSaysWhereItStops) {
  const LocateCase& c = GetParam();
  TestWindow w;
  w.SetSource(kDocument);
  w.window.SetChecked(RadioOf(c.mode), true);
  w.commands.OnImportClicked();
  w.window.SetText(EditBox::Path, Gb(c.path));
  const LocateOutcome outcome = w.commands.OnPathEntered();
  std::string label;
  if (outcome.item >= 0) w.window.Tree().Label(static_cast<size_t>(outcome.item), label);
  EXPECT_EQ(Utf8(label), c.item);
  EXPECT_EQ(w.window.CurrentItem(), outcome.item);
  EXPECT_EQ(Utf8(outcome.status), c.status);
  EXPECT_EQ(w.TextOf(EditBox::Path), c.pathAfter.empty() ? c.path : c.pathAfter);
  if (outcome.found && c.result != "*") {
    EXPECT_EQ(w.TextOf(EditBox::Result), c.result);
  }
}

INSTANTIATE_TEST_SUITE_P(OwnDialect, LocatePath,
                         ::testing::Values(LocateCase{Mode::Zy, "data.list[2].name", "name: “d”", "\"d\"", "", ""},
                                           LocateCase{Mode::Hx, "data.list[2].name", "name: “d”", "d", "", ""},
                                           LocateCase{Mode::E2ee, "//data.list[3].name", "name: “d”", "d", "", ""},
                                           LocateCase{Mode::Jy, "data.list[2].name", "name: “d”", "\"d\"", "", ""},
                                           LocateCase{Mode::Jy, "['a b']['x.y']", "x.y: 1", "1", "", ""},
                                           LocateCase{Mode::Jy, "['数据'][1]", "[1] “值”", "\"值\"", "", ""},
                                           LocateCase{Mode::Hx, "", "对象", "*", "", ""}));

INSTANTIATE_TEST_SUITE_P(
    Stops, LocatePath,
    ::testing::Values(
        LocateCase{Mode::Zy, ".data.list[2].nme", "[2] 对象", "",
                   "路径在“.data.list[2]”之后找不到“nme”；是否要找“name”或“nme2”？", ""},
        LocateCase{Mode::Hx, "data.lst[0]", "data: 对象", "", "路径在“data”之后找不到“lst”；是否要找“list”？", ""},
        LocateCase{Mode::E2ee, "//data.list[4]", "list: 数组", "", "路径在“//data.list”之后找不到“[4]”", ""},
        LocateCase{Mode::Jy, "data.list[2].name.x", "name: “d”", "", "路径在“data.list[2].name”之后找不到“x”", ""},
        LocateCase{Mode::Zy, "nothing", "对象", "", "路径开头找不到“nothing”", ""},
        // Counted from 0 in zy: [3] stops, though E2EE would read the same path (from 1) to the end.
        LocateCase{Mode::Zy, "data.list[3]", "list: 数组", "", "路径在“data.list”之后找不到“[3]”", ""}));

INSTANTIATE_TEST_SUITE_P(
    OtherForms, LocatePath,
    ::testing::Values(
        LocateCase{Mode::Zy, "/data/list/2/name", "name: “d”", "\"d\"", "已按JSON Pointer路径读取，转换为zyjson的路径",
                   "data.list[2].name"},
        LocateCase{Mode::Hx, "$.data.list[2]['name']", "name: “d”", "d", "已按JSONPath路径读取，转换为彗星的路径",
                   "data.list[2].name"},
        LocateCase{Mode::Jy, "/t~0~1", "t~/: 7", "7", "已按JSON Pointer路径读取，转换为精易的路径", "['t~/']"},
        LocateCase{Mode::Jy, ".[\"a b\"][\"x.y\"]", "x.y: 1", "1", "已按jq路径读取，转换为精易的路径",
                   "['a b']['x.y']"},
        LocateCase{Mode::Zy, "['a b']['x.y']", "x.y: 1", "", "已按精易路径读取，转换为zyjson的路径", ".a b.x.y"},
        LocateCase{Mode::E2ee, "data.list[0].id", "id: 1", "1", "已按精易路径读取，转换为E2EE的路径",
                   "//data.list[1].id"},
        // A script expression in jy names no item; the engine evaluates it.
        LocateCase{Mode::Jy, "data.list.length+1", "", "", "不是成员路径：已由精易求值，树中没有对应的项目", ""},
        LocateCase{Mode::Hx, "a b.x.y(", "a b: 对象", "", "路径在“a b”之后找不到“x”", ""}));

TEST(LocatePathExpression, TheEngineAnswersAJyExpression) {
  TestWindow w;
  w.SetSource(kDocument);
  w.commands.OnImportClicked();
  w.window.SetText(EditBox::Path, Gb("data.list.length+1"));
  const LocateOutcome outcome = w.commands.OnPathEntered();
  EXPECT_TRUE(outcome.expression);
  EXPECT_EQ(outcome.item, -1);
  EXPECT_EQ(w.TextOf(EditBox::Result), "4");
}

// Documents of every kind of name: Chinese, spaces, dots, quotes, brackets, repeated names,
// \u0000, deep and wide nesting, arrays of records.
std::vector<std::string> RoundTripDocuments() {
  std::vector<std::string> documents{
      R"({"名称":"值","a b":{"c.d":[1,{"e'f":"g\"h"}]},"x":1,"x":2,"k\u0000z":{"[0]":null},"_1":[[[]]],"$":{"\\":3}})",
      R"([{"id":1,"user":{"name":"甲","tags":["a","b"]}},{"id":2,"user":{"name":"乙","tags":[]}},[0.5e3,-0,"\u4e2d"]])",
  };
  // Deep, and wide with generated names.
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += i % 2 == 0 ? "{\"层" + std::to_string(i) + "\":" : "[";
  deep += "0";
  for (int i = 39; i >= 0; --i) deep += i % 2 == 0 ? "}" : "]";
  documents.push_back(deep);
  std::mt19937 random(23);
  const char* pieces[] = {"a", "名", " ", ".", "'", "\\\"", "_", "7", "[", "]", "\\u0000", "Z"};
  std::string wide = "{";
  for (int i = 0; i < 60; ++i) {
    std::string name;
    for (int k = 1 + static_cast<int>(random() % 4); k > 0; --k) name += pieces[random() % std::size(pieces)];
    wide += (i ? ",\"" : "\"") + name + "\":" + (i % 3 == 0 ? "{\"v\":" + std::to_string(i) + "}" : std::to_string(i));
  }
  wide += "}";
  documents.push_back(wide);
  return documents;
}

// For every item in every Mode: the path the tree shows, typed back, shows the value the click
// showed, and where it names an item that item shows the same path again. Every item is named
// in jy, whose bracketed names carry any name.
TEST(LocatePathRoundTrip, EveryItemInEveryMode) {
  for (const std::string& document : RoundTripDocuments()) {
    for (const Dialect* dialect : Dialects()) {
      SCOPED_TRACE(std::string(NameOf(dialect->mode)) + " " + document);
      TestWindow w;
      w.SetSource(document);
      w.window.SetChecked(dialect->radio, true);
      w.commands.OnImportClicked();
      ASSERT_GT(w.window.TreeItemCount(), 0);
      int named = 0;
      for (int item = 0; item < w.window.TreeItemCount(); ++item) {
        w.window.SetCurrentItem(item);
        const std::string path = w.window.Text(EditBox::Path);
        const std::string value = w.window.Text(EditBox::Result);
        w.window.SetCurrentItem(-1);
        w.window.SetText(EditBox::Path, path);
        const LocateOutcome outcome = w.commands.OnPathEntered();
        EXPECT_EQ(w.window.Text(EditBox::Result), value) << Utf8(path);
        // A path another form reads (converted into the dialect) may name another item.
        if (!outcome.found || !outcome.status.empty()) continue;
        ++named;
        const int found = outcome.item;
        w.window.SetCurrentItem(-1);
        w.window.SetCurrentItem(found);
        EXPECT_EQ(Utf8(w.window.Text(EditBox::Path)), Utf8(path)) << "item " << item << " found " << found;
      }
      if (dialect->mode == Mode::Jy) {
        EXPECT_EQ(named, w.window.TreeItemCount());
      }
    }
  }
}

// The standard forms write every name so that they read it back, escaping characters, never the
// second byte of a two-byte one.
TEST(PathForms, StandardFormsWriteWhatTheyRead) {
  const std::vector<std::string> names = {
      "a", "a b", "名称", "x.y", "t~/", "q\"'", "[0]", "_1", "9", std::string("n\0z", 3), "\\"};
  std::vector<std::string> gbNames;
  for (const std::string& utf8 : names) gbNames.push_back(Gb(utf8));
  // Characters whose second byte is "\\" (乗, 81 5C), "~" (81 7E) or a quote ("81 22" is no
  // character: 22 stays a byte of its own).
  gbNames.push_back("\x81\x5C\x81\x7E");
  gbNames.push_back("\x81\x7E/\x81\x5C'");
  for (const PathForm* form : StandardPathForms()) {
    for (const std::string& name : gbNames) {
      std::string path;
      form->appendMemberStep(name, false, path);
      form->appendElementStep(12, path);
      const std::string written = form->rewrite(path, false);
      std::vector<PathStep> steps;
      ASSERT_TRUE(form->read(written, false, steps)) << form->key << " " << Utf8(written);
      ASSERT_EQ(steps.size(), 2u) << form->key << " " << Utf8(written);
      EXPECT_EQ(steps[0].name, name) << form->key << " " << Utf8(written);
      EXPECT_EQ(steps[1].index, 12u) << form->key << " " << Utf8(written);
    }
  }
  struct Case {
    std::string key, utf8Path;
  } written[] = {{"pointer", "/a b/0/t~0~1"}, {"jsonpath", "$['a b'][0]['t~/']"}, {"jq", ".[\"a b\"][0][\"t~/\"]"}};
  for (const Case& c : written) {
    std::string path;
    const PathForm& form = *StandardPathFormNamed(c.key);
    form.appendMemberStep(Gb("a b"), false, path);
    form.appendElementStep(0, path);
    form.appendMemberStep("t~/", false, path);
    EXPECT_EQ(Utf8(form.rewrite(path, false)), c.utf8Path);
  }
}

// The copy menu's standard forms and each dialect's path of one item.
TEST(PathForms, CopiedPathsOfAnItem) {
  TestWindow w;
  w.SetSource(R"({"数据":{"list":[{"a b":1}]}})");
  w.commands.OnImportClicked();
  const int item = w.window.TreeItemCount() - 1;
  const std::pair<std::string_view, std::string> expected[] = {
      {"pointer", "/数据/list/0/a b"},   {"jsonpath", "$.数据.list[0]['a b']"}, {"jq", ".[\"数据\"].list[0][\"a b\"]"},
      {"jy", "['数据'].list[0]['a b']"}, {"zy", ".数据.list[0].a b"},           {"e2ee", "//.数据.list[1].a b"}};
  for (const auto& [key, path] : expected) {
    if (const Dialect* dialect = DialectNamed(key)) {
      w.commands.CopyItemPath(item, dialect->mode);
    } else {
      w.commands.CopyItemPath(item, *StandardPathFormNamed(key));
    }
    EXPECT_EQ(Utf8(w.window.Clipboard()), path) << key;
  }
}

}  // namespace
}  // namespace qoxa::app::testing
