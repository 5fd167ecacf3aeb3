// The tree and the source text in step: values marked where they are written, the item of the
// value at the caret, broken text located, the status line, and the tree's copy commands.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AppTestSupport.h"

namespace qoxa::app::testing {
namespace {

// Escapes, Chinese characters, brackets inside strings and comments, numbers of every form.
constexpr const char* kSource =
    R"({"名":"中\"文","b":[1,"\u4e2d",{"c":null}] , "d":-1.5e+3,"e":true,"s":"[{","f":[/*{[*/]})";

// What selecting each item marks in the source box, by label.
const std::map<std::string, std::string> kMarked = {
    {"对象", kSource},      {"名: “中\"文”", R"("中\"文")"}, {"b: 数组", R"([1,"\u4e2d",{"c":null}])"},
    {"[0] 1", "1"},         {"[1] “中”", R"("\u4e2d")"},     {"[2] 对象", R"({"c":null})"},
    {"c: null", "null"},    {"d: -1.5e+3", "-1.5e+3"},       {"e: true", "true"},
    {"s: “[{”", R"("[{")"}, {"f: 数组", "[/*{[*/]"},
};

std::string Marked(const TestWindow& w) {
  const HeadlessServices::Mark mark = w.window.SourceMark();
  return Utf8(w.window.Text(EditBox::Source).substr(mark.from, mark.to - mark.from));
}

TEST(SourceAndTree, SelectingAnItemMarksItsValueAsWritten) {
  TestWindow w;
  w.SetSource(kSource);
  w.commands.OnImportClicked();
  ASSERT_EQ(w.window.TreeItemCount(), static_cast<int>(kMarked.size()));
  for (int item = 0; item < w.window.TreeItemCount(); ++item) {
    const std::string label = Utf8(w.window.TreeLabel(item));
    SCOPED_TRACE(label);
    w.window.SetCurrentItem(item);
    ASSERT_TRUE(kMarked.count(label));
    EXPECT_EQ(Marked(w), kMarked.at(label));
  }
  // The place in the status line counts characters: 名 and 中 are one column each.
  for (int item = 0; item < w.window.TreeItemCount(); ++item) {
    if (Utf8(w.window.TreeLabel(item)) == "e: true") w.window.SetCurrentItem(item);
  }
  EXPECT_EQ(Utf8(w.window.Status(StatusPart::Item)), "位置 1:59");

  // Once the text is edited the places no longer hold: nothing is marked.
  w.window.SetText(EditBox::Source, w.window.Text(EditBox::Source) + " ");
  w.commands.OnSourceTextChanged();  // as the window runs it after an edit
  EXPECT_EQ(w.window.Status(StatusPart::Item), "");
  w.window.SetCurrentItem(0);
  EXPECT_EQ(w.window.SourceMark(), HeadlessServices::Mark{});
  EXPECT_EQ(w.window.Status(StatusPart::Item), "");
}

TEST(SourceAndTree, CtrlEnterSelectsTheItemOfTheValueAtTheCaret) {
  const std::string source = Gb(kSource);
  const auto after = [&](const char* utf8) { return source.find(Gb(utf8)) + Gb(utf8).size(); };
  const struct {
    size_t offset;
    const char* label;
  } cases[] = {
      {after(R"("中\")"), "名: “中\"文”"},  // right after an escape, after a Chinese character
      {after(R"("\u)"), "[1] “中”"},        // inside an escape
      {after(R"("b)"), "b: 数组"},          // on a member's name
      {after(R"({"c":nu)"), "c: null"},
      {after(R"({"c")"), "c: null"},  // just after a name: its member
      {after(R"([1,"\u4e2d",)"), "[2] 对象"},
      {after("]"), "b: 数组"},  // just after a value: that value
      {after("] "), "对象"},    // between members
      {after("true"), "e: true"},
      {after(R"("s":"[)"), "s: “[{”"},  // a bracket inside a string is text
      {after("/*{"), "f: 数组"},        // and so is one inside a comment

      {0, "对象"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TestWindow w;
    w.SetSource(kSource);
    w.commands.OnImportClicked();
    w.window.SetCaret(EditBox::Source, c.offset);
    w.commands.OnSelectItemAtCaret();
    ASSERT_GE(w.window.CurrentItem(), 0);
    EXPECT_EQ(Utf8(w.window.TreeLabel(w.window.CurrentItem())), c.label);
    EXPECT_EQ(w.window.CaretOffset(EditBox::Source), c.offset);  // the caret stays
  }
}

// A repeated member name shows the first value: a caret in a later one selects its object.
TEST(SourceAndTree, ValueWithoutAnItemSelectsItsContainer) {
  TestWindow w;
  w.SetSource(R"({"o":{"a":1,"a":[2]}})");
  w.commands.OnImportClicked();
  const std::string source = w.window.Text(EditBox::Source);
  w.window.SetCaret(EditBox::Source, source.find("[2]") + 1);
  w.commands.OnSelectItemAtCaret();
  EXPECT_EQ(Utf8(w.window.TreeLabel(w.window.CurrentItem())), "o: 对象");

  // After an edit the caret's place is not the imported one: a notice, and no selection.
  w.window.SetCurrentItem(0);
  w.window.SetText(EditBox::Source, source + "\n");
  w.window.SetCaret(EditBox::Source, 3);
  w.commands.OnSelectItemAtCaret();
  EXPECT_EQ(w.window.CurrentItem(), 0);
  EXPECT_EQ(Utf8(w.window.Status(StatusPart::Notice)), "源文本在导入后已改动，请重新导入");
}

TEST(SourceAndTree, BrokenTextIsLocatedAndThePartialTreeStays) {
  TestWindow w;
  const std::string text = "{\"a\":[1,2],\n \"b\":x}";
  w.SetSource(text);
  w.commands.OnImportClicked();
  EXPECT_EQ(w.window.TreeItemCount(), 4);  // 对象, a: 数组, [0] 1, [1] 2
  EXPECT_EQ(Utf8(w.window.Status(StatusPart::Notice)), "无法解析的内容(2:5)");
  EXPECT_EQ(w.window.Tone(StatusPart::Notice), StatusTone::Error);
  const size_t place = text.find('x');
  EXPECT_EQ(w.window.SourceMark(), (HeadlessServices::Mark{place, place + 1}));
  EXPECT_EQ(w.window.CaretOffset(EditBox::Source), 0u);
  w.commands.OnNoticeClicked();
  EXPECT_EQ(w.window.CaretOffset(EditBox::Source), place);
  EXPECT_TRUE(Utf8(w.window.Status(StatusPart::Import)).starts_with("4 项，用时 "));
  // The partial tree's values are still marked where they are; the root, never closed, to the end
  // (with no Mode checked: no engine reads the text).
  w.window.SetChecked(RadioButton::Jy, false);
  w.window.SetCurrentItem(1);
  EXPECT_EQ(Marked(w), "[1,2]");
  w.window.SetCurrentItem(0);
  EXPECT_EQ(Marked(w), text);

  // A Mode whose engine cannot read the text says so, with the place the tree document found.
  w.window.SetChecked(RadioButton::Hx, true);
  w.window.SetCurrentItem(2);
  EXPECT_EQ(Utf8(w.window.Status(StatusPart::Notice)), "彗星提示：非严谨的json格式，解析失败：无法解析的内容(2:5)");
  EXPECT_EQ(w.window.Tone(StatusPart::Notice), StatusTone::Error);
  // The error's place is marked, not the clicked value, which the engine never read.
  EXPECT_EQ(w.window.SourceMark(), (HeadlessServices::Mark{place, place + 1}));
  EXPECT_EQ(w.window.Status(StatusPart::Item), "");
  w.window.SetCurrentItem(1);
  EXPECT_EQ(w.window.SourceMark(), (HeadlessServices::Mark{place, place + 1}));

  // A text that imports cleanly clears the notice.
  w.SetSource("[1]");
  w.commands.OnImportClicked();
  EXPECT_EQ(w.window.Status(StatusPart::Notice), "");
  EXPECT_EQ(w.window.SourceMark(), HeadlessServices::Mark{});
}

// A text the tree document reads and a Mode's engine does not: the strict engines' place is
// marked (never the clicked value, which the engine did not read); jy tells no place.
struct RefusalCase {
  Mode mode;
  const char* source;
  std::optional<size_t> place;
  HeadlessServices::Mark mark;
};

void ExpectRefusal(const RefusalCase& c) {
  SCOPED_TRACE(c.source);
  TestWindow w;
  w.window.SetChecked(RadioButton::Jy, false);
  w.window.SetChecked(RadioOf(c.mode), true);
  w.SetSource(c.source);
  w.commands.OnImportClicked();
  w.window.SetCurrentItem(1);
  EXPECT_EQ(Utf8(w.window.Status(StatusPart::Notice)), UnreadableText(c.mode));
  EXPECT_EQ(w.window.SourceMark(), c.mark);
  w.commands.OnNoticeClicked();
  EXPECT_EQ(w.window.CaretOffset(EditBox::Source), c.place.value_or(0));
  // Strict text: the selection reads it and the notice goes.
  w.SetSource("[1,2]");
  w.window.SetCurrentItem(2);
  EXPECT_EQ(w.window.Status(StatusPart::Notice), "");
}

TEST(SourceAndTree, EngineThatRejectsAReadableTextSaysSoWithItsPlace) {
  for (const RefusalCase& c : {RefusalCase{Mode::Hx, "[1,/*c*/2]", 3, {3, 4}},  // a comment
                               RefusalCase{Mode::E2ee, "[1,/*c*/2]", 3, {3, 4}},
                               // a key-value table holds no array
                               RefusalCase{Mode::E2ee, " [1,2]", 1, {1, 2}},
                               RefusalCase{Mode::Hx, "[1,2] x", 6, {6, 7}}})
    ExpectRefusal(c);
}

TEST(SourceAndTree, JyRejectsAReadableTextWithoutAPlace) {
  ExpectRefusal(RefusalCase{Mode::Jy, "[1,2] x", std::nullopt, {}});
}

TEST(SourceAndTree, CopyCommandsInTwoModes) {
  // Item 3 is "x1: 1": jy writes the name in brackets (digits fail its name test), the others
  // dotted; E2EE counts elements from 1 and puts "//" before a deeper path of a key-value table.
  const struct {
    Mode mode;
    std::map<ItemText, std::string> copied;
  } cases[] = {
      {Mode::Jy,
       {{ItemText::ModePath, "['数据'][0]['x1']"},
        {ItemText::ModeValue, "1"},
        {ItemText::Label, "x1: 1"},
        {ItemText::JyPath, "['数据'][0]['x1']"},
        {ItemText::ZyPath, "数据[0].x1"},
        {ItemText::HxPath, "数据[0].x1"},
        {ItemText::E2eePath, "//数据[1].x1"}}},
      {Mode::E2ee,
       {{ItemText::ModePath, "//数据[1].x1"},
        {ItemText::ModeValue, "1"},
        {ItemText::Label, "x1: 1"},
        {ItemText::JyPath, "['数据'][0]['x1']"},
        {ItemText::ZyPath, "数据[0].x1"},
        {ItemText::HxPath, "数据[0].x1"},
        {ItemText::E2eePath, "//数据[1].x1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(NameOf(c.mode));
    TestWindow w;
    w.window.SetChecked(RadioButton::Jy, false);
    w.window.SetChecked(RadioOf(c.mode), true);
    w.SetSource(R"({"数据":[{"x1":1}]})");
    w.commands.OnImportClicked();
    ASSERT_EQ(Utf8(w.window.TreeLabel(3)), "x1: 1");
    for (const auto& [what, expected] : c.copied) {
      w.window.SetCurrentItem(0);  // the copy runs node selection for the item itself
      w.window.SetText(EditBox::Path, "edited");
      w.commands.CopyItemText(3, what);
      EXPECT_EQ(Utf8(w.window.Clipboard()), expected) << static_cast<int>(what);
    }
    // Copying the current item's path again after the path box was edited shows it afresh.
    w.window.SetText(EditBox::Path, "edited");
    w.commands.CopyItemText(3, ItemText::ModePath);
    EXPECT_EQ(Utf8(w.window.Clipboard()), c.copied.at(ItemText::ModePath));
  }
}

}  // namespace
}  // namespace qoxa::app::testing
