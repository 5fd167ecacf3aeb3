// Node selection through the headless window: each Mode's dialect, its engine's answer, its
// failure message, and the kept parse that must answer exactly as a fresh one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SelectionWindow.h"
#include "standins/CometJson.h"
#include "standins/E2eeStore.h"

namespace qoxa::app::testing {
namespace {

struct PathCase {
  Mode mode;
  std::string source;     // imported, then looked up
  std::string tablePath;  // the item's path table entry
  std::string path;       // the path box afterwards
  std::string result;     // the result box afterwards
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << NameOf(c.mode) << " " << c.source << " @ " << c.tablePath; }

class PathCases : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathCases, PathBoxAndResultBox) {
  const PathCase& c = GetParam();
  SelectionWindow w;
  w.Import(c.mode, c.source);
  const int item = w.ItemWithPath(c.tablePath);
  ASSERT_GE(item, 0) << "no item with the path " << c.tablePath;
  w.Select(item);
  EXPECT_EQ(w.Path(), c.path);
  EXPECT_EQ(w.Result(), c.result);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, PathCases,
                         ::testing::Values(
                             // zy: one bracketed name loses its brackets, several become dotted (the engine passes
                             // over the empty first segment); [n] counts from 0.
                             PathCase{Mode::Zy, R"({"数据":"x"})", "['数据']", "数据", R"("x")"},
                             PathCase{Mode::Zy, R"({"数据":{"名称":7}})", "['数据']['名称']", ".数据.名称", "7"},
                             PathCase{Mode::Zy, R"({"a":{"b":[1,2,3]}})", "a.b[2]", "a.b[2]", "3"},
                             PathCase{Mode::Zy, R"({"a":{"b":{"c":[1,2]}}})", "a.b", "a.b", "{\r\n\t\"c\":[1,2]\r\n}"},
                             // hx: the same conversion, 0-based indexes.
                             PathCase{Mode::Hx, R"({"数据":[{"x":"y"}]})", "['数据'][0].x", "数据[0].x", "y"},
                             PathCase{Mode::Hx, R"({"a":[5,{"b":null}]})", "a[1]", "a[1]", R"({"b":null})"},
                             PathCase{Mode::Hx, R"([true,"s"])", "", "", R"([true,"s"])"},
                             // E2EE list: indexes raised, no "//".
                             PathCase{Mode::E2ee, R"([{"a":1}])", "[0].a", "[1].a", "1"},
                             PathCase{Mode::E2ee, R"([[1,[2,3]]])", "[0][1][0]", "[1][2][1]", "2"},
                             // E2EE key-value table: "//" in front of paths with "[" (indexes raised) or ".".
                             PathCase{Mode::E2ee, R"({"a":[5,6]})", "a[1]", "//a[2]", "6"},
                             PathCase{Mode::E2ee, R"({"a":[5,6]})", "a", "a", "[5,6]"},
                             PathCase{Mode::E2ee, R"({"a":{"b":true}})", "a.b", "//a.b", "true"},
                             PathCase{Mode::E2ee, R"({"数据":{"名称":"值"}})", "['数据']['名称']", "//.数据.名称",
                                      "值"},
                             // A name with spaces after an index: zy, hx and E2EE all read the converted path.
                             PathCase{Mode::Zy, R"([1,{"object with 1 member":["a"]}])", "[1]['object with 1 member']",
                                      "[1]object with 1 member", R"(["a"])"},
                             PathCase{Mode::Hx, R"([1,{"object with 1 member":["a"]}])", "[1]['object with 1 member']",
                                      "[1]object with 1 member", R"(["a"])"},
                             PathCase{Mode::E2ee, R"([1,{"object with 1 member":["a"]}])",
                                      "[1]['object with 1 member']", "[2]object with 1 member", R"(["a"])"},
                             // jy: the path as it is; the root gives the whole document and the path box stays empty.
                             PathCase{Mode::Jy, R"({"a":{"b":[1,"x"]}})", "", "", R"({"a":{"b":[1,"x"]}})"},
                             PathCase{Mode::Jy, R"({"a":{"b":[1,"x"]}})", "a.b[1]", "a.b[1]", R"("x")"},
                             PathCase{Mode::Jy, R"({"数据":{"k2":3}})", "['数据']['k2']", "['数据']['k2']", "3"}));

TEST(NodeSelection, JyFallbacksRewriteThePathBox) {
  SelectionWindow w;
  w.Import(Mode::Jy, R"({"a":{"b":1},"c":2})");
  const int ab = w.ItemWithPath("a.b");
  const int c = w.ItemWithPath("c");
  // The text changed after the import: the paths no longer lead anywhere.
  w.SetSource(R"({"a":{}})");
  w.Select(ab);
  EXPECT_EQ(w.Path(), "a['b']");
  EXPECT_EQ(w.Result(), "");
  w.Select(c);
  EXPECT_EQ(w.Path(), "['c']");
  EXPECT_EQ(w.Result(), "");
  // A value found by the first form keeps the path as it is.
  w.SetSource(R"({"a":{"b":0},"c":""})");
  w.Select(c);
  EXPECT_EQ(w.Path(), "c");
  EXPECT_EQ(w.Result(), R"("")");
}

TEST(NodeSelection, UnreadableSourceShowsTheModesMessage) {
  struct Case {
    Mode mode;
    std::string source;
    std::string path;  // the path box still shows the rewritten path
  } cases[] = {
      {Mode::Zy, "{\"x\":[1,", "x[0]"},
      {Mode::Hx, "{\"x\":[1,2],}", "x[0]"},
      {Mode::E2ee, "{'x':[1]}", "x[0]"},
      {Mode::E2ee, " [1]", "x[0]"},  // a blank before "[": the key-value table, which takes no array
      {Mode::E2ee, "[{\"x\":1}", "x[0]"},
      {Mode::Jy, "", "x[0]"},  // the empty text evaluates to no value
      {Mode::Jy, "null", "x[0]"},
  };
  for (const Case& c : cases) {
    SelectionWindow w;
    w.Import(c.mode, R"({"x":[1]})");
    w.SetSource(c.source);
    w.Select(w.ItemWithPath("x[0]"));
    EXPECT_EQ(w.Path(), c.path) << NameOf(c.mode) << " " << c.source;
    EXPECT_EQ(w.Result(), UnreadableText(c.mode)) << NameOf(c.mode) << " " << c.source;
  }
}

TEST(NodeSelection, ClickedItemIsExpandedAndNoItemChangesNothing) {
  SelectionWindow w;
  w.Import(Mode::Zy, R"({"a":{"b":1},"c":[2]})");
  const int a = w.ItemWithPath("a");
  EXPECT_FALSE(w.window.IsExpanded(a));
  w.Select(a);
  EXPECT_TRUE(w.window.IsExpanded(a));

  w.window.SetText(EditBox::Path, Gb("before"));
  w.window.SetText(EditBox::Result, Gb("kept"));
  w.window.SetCurrentItem(-1);
  w.commands.OnTreeItemChanged();
  EXPECT_EQ(w.Path(), "before");
  EXPECT_EQ(w.Result(), "kept");
}

// The kept parse: the same text is not parsed again, a changed text always is, and the answers
// are those of a fresh parse.
TEST(NodeSelection, KeptParseFollowsTheSourceText) {
  for (Mode mode : {Mode::Zy, Mode::Hx, Mode::E2ee, Mode::Jy}) {
    SCOPED_TRACE(NameOf(mode));
    SelectionWindow w;
    w.Import(mode, R"({"k":{"v":1},"w":2})");
    const int v = w.ItemWithPath("k.v");
    const int wItem = w.ItemWithPath("w");
    SelectionCache& cache = w.commands.SelectionEngines();
    w.Select(v);
    const std::string first = w.Result();
    const int64_t parses = cache.ParseCount();
    w.Select(wItem);
    w.Select(v);
    EXPECT_EQ(w.Result(), first);
    EXPECT_EQ(cache.ParseCount(), parses);  // the same text: nothing parsed again
    // Written again, byte for byte the same: the cache holds no copy to compare with, so the new
    // revision is parsed once, and that parse is kept.
    w.SetSource(R"({"k":{"v":1},"w":2})");
    w.Select(wItem);
    w.Select(v);
    EXPECT_EQ(w.Result(), first);
    EXPECT_EQ(cache.ParseCount(), parses + 1);

    // The same length, one byte different, written without any change event.
    w.SetSource(R"({"k":{"v":9},"w":2})");
    w.Select(v);
    EXPECT_EQ(w.Result(), "9");
    EXPECT_EQ(cache.ParseCount(), parses + 2);

    w.SetSource(R"({"k":{"v":[1,)");
    w.Select(v);
    EXPECT_EQ(w.Result(), UnreadableText(mode));
    w.SetSource(R"({"k":{"v":3},"w":2})");
    w.Select(v);
    EXPECT_EQ(w.Result(), "3");
  }
}

TEST(NodeSelection, JyPathThatAssignsIsNotAnsweredFromAKeptParse) {
  // A path typed for `get` is evaluated as written: this one assigns to the script variable.
  SelectionCache cache;
  cache.UseSource(Gb(R"({"x":1,"y":2})"));
  SelectionCache::JyDocument document = cache.Jy();
  ASSERT_NE(document.client, nullptr);
  const std::string writer = "x=5,da.y";
  cache.JyEvaluated(writer);
  EXPECT_EQ(document.client->GetValue(writer, true).text, "5");
  const int64_t parses = cache.ParseCount();
  document = cache.Jy();
  EXPECT_EQ(cache.ParseCount(), parses + 1);
  EXPECT_EQ(document.client->GetValue("x", true).text, "1");  // as a fresh parse of the text gives it
}

TEST(NodeSelection, JyTextThatIsNotJsonIsParsedForEverySelection) {
  SelectionWindow w;
  w.Import(Mode::Jy, R"({"a":1,"b":2})");
  const int a = w.ItemWithPath("a");
  // Evaluated as a program: reading a runs a getter that changes b.
  w.SetSource("{get a(){ this.b = this.b + 1; return 1 }, b: 2}");
  SelectionCache& cache = w.commands.SelectionEngines();
  const int b = w.ItemWithPath("b");
  w.Select(a);
  const int64_t parses = cache.ParseCount();
  w.Select(b);
  w.Select(a);
  w.Select(b);
  EXPECT_EQ(cache.ParseCount(), parses + 3);
  EXPECT_EQ(w.Result(), "2");
}

TEST(NodeSelection, ChangeEventAndClearDropTheKeptParse) {
  SelectionWindow w;
  w.Import(Mode::Zy, R"({"a":1})");
  w.Select(w.ItemWithPath("a"));
  SelectionCache& cache = w.commands.SelectionEngines();
  const int64_t parses = cache.ParseCount();
  w.commands.OnSourceTextChanged();
  w.Select(w.ItemWithPath("a"));
  EXPECT_EQ(cache.ParseCount(), parses + 1);
  w.commands.OnClearClicked();
  EXPECT_EQ(w.window.TreeItemCount(), 0);
}

}  // namespace
}  // namespace qoxa::app::testing

namespace qoxa::app::testing {
namespace {

// A window that counts the copies of the source box's text it hands out.
struct CopyCountingWindow : HeadlessServices {
  mutable int copies = 0;
  std::string Text(EditBox box) const override {
    if (box == EditBox::Source) ++copies;
    return HeadlessServices::Text(box);
  }
  std::string TextForKeeps(EditBox box, const platform::ProgressStep& step = {}) override {
    if (box == EditBox::Source) ++copies;
    return HeadlessServices::TextForKeeps(box, step);
  }
};

// The first selection in each Mode parses the box's text where it is: a big text is never copied
// for an engine (the import's tree document takes a copy of its own). The documents of zy, hx and
// E2EE, which read the text after the parse, share the box's string.
TEST(NodeSelection, EveryModesParseReadsTheSourceTextInPlace) {
  for (const Mode mode : {Mode::Jy, Mode::Zy, Mode::Hx, Mode::E2ee}) {
    CopyCountingWindow window;
    MainCommands commands(window);
    window.onCurrentItemChanged = [&] { commands.OnTreeItemChanged(); };
    window.SetChecked(RadioOf(mode), true);
    window.SetText(EditBox::Source, Gb(R"({"a":[1,{"b":"二"}],"c":null})"));
    commands.OnImportClicked();
    const int before = window.copies;
    window.SetCurrentItem(2);
    EXPECT_EQ(commands.SelectionEngines().ParseCount(), 1) << NameOf(mode);
    EXPECT_FALSE(window.Text(EditBox::Result).empty()) << NameOf(mode);
    EXPECT_EQ(window.copies, before) << NameOf(mode);
  }
}

// A document that shares the box's string reads the text it parsed after the box took another
// one (of the same length, which the string could have held in place).
TEST(NodeSelection, ADocumentSharingTheSourceTextKeepsItWhenTheBoxChanges) {
  for (const Mode mode : {Mode::Hx, Mode::E2ee}) {
    HeadlessServices window;
    MainCommands commands(window);
    window.onCurrentItemChanged = [&] { commands.OnTreeItemChanged(); };
    window.SetChecked(RadioOf(mode), true);
    window.SetText(EditBox::Source, Gb(R"({"a":[1,{"b":"二"}],"c":null})"));
    commands.OnImportClicked();
    window.SetCurrentItem(2);
    ASSERT_EQ(commands.SelectionEngines().ParseCount(), 1) << NameOf(mode);
    const standins::CometJson* hx = mode == Mode::Hx ? commands.SelectionEngines().Hx() : nullptr;
    const standins::E2eeStore* e2ee = mode == Mode::E2ee ? commands.SelectionEngines().E2ee() : nullptr;
    ASSERT_EQ(commands.SelectionEngines().ParseCount(), 1) << NameOf(mode);
    window.SetText(EditBox::Source, Gb(R"({"x":[2,{"y":"三"}],"z":true})"));
    if (hx != nullptr) {
      EXPECT_EQ(hx->Query("a[1].b").TextValue(), Gb("二"));
    }
    if (e2ee != nullptr) {
      EXPECT_EQ(e2ee->Text("//a[2].b"), Gb("二"));
    }
    EXPECT_NE(hx == nullptr, e2ee == nullptr);
  }
}

}  // namespace
}  // namespace qoxa::app::testing
