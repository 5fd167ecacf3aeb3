// The generate-code and find commands through the headless window.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "AppTestSupport.h"

namespace qoxa::app::testing {
namespace {

// Drops one trailing CRLF, then keeps what follows the last remaining CRLF, so "x\r\ny\r\n" gives
// "y"; text with no CRLF comes back whole.
std::string LastLine(const std::string& text) {
  std::string body = text;
  if (body.ends_with("\r\n")) body.resize(body.size() - 2);
  const size_t at = body.rfind("\r\n");
  return at == std::string::npos ? body : body.substr(at + 2);
}

// Each case checks a Mode, fills the source, result and path boxes, and expects the snippet's last
// line and the message. In the Jy cases the second argument is empty when the result box holds a
// quoted string, and 真 for an array, a number or an empty box. The two E2EE cases differ only by a
// leading blank in the source, and that picks the list or the key-value template.
TEST(GenerateCode, EachModesSnippetGoesToTheClipboardWithItsMessage) {
  struct Case {
    RadioButton radio;
    std::string source, result, path;
    std::string lastLine, message;
    bool list = false;
  } cases[] = {
      {RadioButton::Zy, "{}", "", "a.b", "调试输出 (json.到文本 (“a.b”，真))",
       "zyjson解析-代码生成完毕，粘贴到易语言即可！"},
      {RadioButton::Hx, "{}", "", "a[0]", "调试输出 (hx2.取文本值 ())", "彗星解析-代码生成完毕，粘贴到易语言即可！"},
      {RadioButton::E2ee, "[1]", "", "[1]", "调试输出 (局_成员.取文本 (“[1]”))",
       "E2EE-代码生成完毕，粘贴到易语言即可！", true},
      {RadioButton::E2ee, " [1]", "", "//a.b", "调试输出 (局_键值.取文本 (“//a.b”))",
       "E2EE-代码生成完毕，粘贴到易语言即可！"},
      {RadioButton::Jy, "{}", "\"x\"", "a", "调试输出 (json.取通用属性 (“a”, ))",
       "精易解析-代码生成完毕，粘贴到易语言即可！"},
      {RadioButton::Jy, "{}", "[\"x\"]", "a", "调试输出 (json.取通用属性 (“a”, 真))",
       "精易解析-代码生成完毕，粘贴到易语言即可！"},
      {RadioButton::Jy, "{}", "12", "真", "调试输出 (json.取通用属性 (“真”, 真))",
       "精易解析-代码生成完毕，粘贴到易语言即可！"},
      {RadioButton::Jy, "{}", "", "", "调试输出 (json.取通用属性 (“”, 真))",
       "精易解析-代码生成完毕，粘贴到易语言即可！"},
  };
  // A fresh window per case, so no clipboard, message or check state carries over between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastLine);
    TestWindow w;
    w.window.SetChecked(c.radio, true);
    w.SetSource(c.source);
    w.window.SetText(EditBox::Result, Gb(c.result));
    w.window.SetText(EditBox::Path, Gb(c.path));
    w.commands.OnGenerateCodeClicked();
    const std::string snippet = Utf8(w.window.Clipboard());
    EXPECT_EQ(LastLine(snippet), c.lastLine);
    if (c.radio == RadioButton::E2ee) {
      EXPECT_EQ(snippet.find(c.list ? "存取列表" : "存取键值表") != std::string::npos, true);
      EXPECT_EQ(snippet.ends_with("\r\n"), !c.list);  // only the key-value template ends with a line break
    }
    // Exactly one message per click, with an empty title.
    ASSERT_EQ(w.window.Messages().size(), 1u);
    EXPECT_EQ(Utf8(w.window.Messages()[0].text), c.message);
    EXPECT_EQ(w.window.Messages()[0].title, "");
  }
}

// The clipboard is preset, so finding it unchanged shows the command wrote nothing while no radio
// button is checked.
TEST(GenerateCode, NothingHappensWithNoModeChecked) {
  TestWindow w;
  w.window.SetChecked(RadioButton::Jy, false);
  w.window.SetClipboardText("kept");
  w.commands.OnGenerateCodeClicked();
  EXPECT_EQ(w.window.Clipboard(), "kept");
  EXPECT_TRUE(w.window.Messages().empty());
}

TEST(GenerateCode, SnippetUsesThePathNodeSelectionLeft) {
  TestWindow w;
  w.window.SetChecked(RadioButton::E2ee, true);
  w.SetSource(R"({"a":[5,6]})");
  w.commands.OnImportClicked();
  // Items are numbered root, "a", "[0] 5", "[1] 6". Selecting one runs OnTreeItemChanged, which
  // writes the E2EE path, counted from 1, into the path box that the snippet then quotes.
  w.window.SetCurrentItem(3);  // "[1] 6"
  ASSERT_EQ(w.TextOf(EditBox::Path), "//a[2]");
  w.commands.OnGenerateCodeClicked();
  const std::string snippet = Utf8(w.window.Clipboard());
  EXPECT_NE(snippet.find("局部变量 局_键值, 存取键值表"), std::string::npos) << snippet;
  EXPECT_TRUE(snippet.ends_with("\r\n调试输出 (局_键值.取文本 (“//a[2]”))\r\n")) << snippet;
}

// The source is imported before the hook is replaced, so selections made by the import itself
// record nothing.
struct FindWindow : TestWindow {
  explicit FindWindow(std::string_view source) {
    SetSource(source);
    commands.OnImportClicked();
    // This records the Find button's caption and enabled state at the moment a match is selected,
    // before the usual path update runs.
    window.onCurrentItemChanged = [this] {
      // Node selection runs while the search is still on.
      captionDuringSelection = Utf8(window.Caption(PushButton::Find));
      enabledDuringSelection = window.IsEnabled(PushButton::Find);
      commands.OnTreeItemChanged();
    };
  }
  // The find text goes in as raw bytes, unconverted. After the click the button must be back to
  // its idle caption and enabled. The current item, -1 for none, is the result.
  int Find(std::string_view findTextGb) {
    window.SetText(EditBox::Find, findTextGb);
    commands.OnFindClicked();
    EXPECT_EQ(Utf8(window.Caption(PushButton::Find)), "寻找文本");
    EXPECT_TRUE(window.IsEnabled(PushButton::Find));
    return window.CurrentItem();
  }
  std::string captionDuringSelection;
  bool enabledDuringSelection = true;
};

TEST(FindInTree, FirstMatchingLabelBecomesCurrent) {
  const std::string source = R"([{"Name":"a"},["甲","乙",1,"A"],"中文"])";
  struct Case {
    std::string findText;  // GB18030 bytes
    std::string label;     // the label of the item found, "" for none
  } cases[] = {
      {Gb("对象"), "[0] 对象"}, {Gb("数组"), "数组"},  // the root of an array document
      {Gb("“"), "Name: “a”"},                          // the first string item
      {Gb("乙"), "[1] “乙”"},   {Gb("A"), "[3] “A”"},  // case-sensitive: "a" does not match
      {Gb("name"), ""},         {"", "数组"},          // an empty find text: the first non-empty label
      {"\xD0\xCE", ""},                                // bytes across the characters 中 (D6 D0) and 文 (CE C4)
      {Gb("nothing"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FindWindow w(source);
    const int found = w.Find(c.findText);
    // When nothing matches, the current item stays -1, focus is not moved to the tree, and the
    // notice says so.
    if (c.label.empty()) {
      EXPECT_EQ(found, -1);
      EXPECT_FALSE(w.window.TreeHasFocus());
      EXPECT_EQ(Utf8(w.window.Status(StatusPart::Notice)), "未找到");
      continue;
    }
    ASSERT_GE(found, 0);
    EXPECT_EQ(w.window.Status(StatusPart::Notice), "");
    EXPECT_EQ(Utf8(w.window.TreeLabel(found)), c.label);
    EXPECT_TRUE(w.window.TreeHasFocus());
    EXPECT_EQ(w.captionDuringSelection, "寻找中…");
    EXPECT_FALSE(w.enabledDuringSelection);
    // The path box matching the found item's path-table entry shows that selection ran its usual
    // update.
    EXPECT_EQ(w.TextOf(EditBox::Path), Utf8(w.commands.PathTable().At(static_cast<size_t>(found))));
  }
}

TEST(FindInTree, EmptyTree) {
  FindWindow w(R"([1,2])");
  // Clearing after the import leaves nothing to search.
  w.window.ClearTree();
  EXPECT_EQ(w.Find(Gb("数组")), -1);
}

// A long search dispatches pending events; an import they run may remove the items still to be
// searched, which then have empty labels.
TEST(FindInTree, DispatchesEventsWhileSearching) {
  // About 400000 items before the only match, so the search runs long enough to dispatch events on
  // most machines.
  std::string source = "[";
  for (int i = 0; i < 400000; ++i) source += "1,";
  source += "\"last\"]";
  FindWindow w(source);

  // Nothing matches, so the time is the search's alone.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(w.Find(Gb("absent")), -1);
  // Dispatch is only required when the search took at least 50 ms, so a fast run does not fail the
  // test.
  if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(50)) {
    EXPECT_GT(w.window.DispatchCount(), 0);
  }

  bool cleared = false;
  // The first dispatch clears the tree once, as an import run from a pending event would.
  w.window.onDispatch = [&] {
    if (!cleared) w.window.ClearTree();
    cleared = true;
  };
  const int found = w.Find(Gb("last"));
  // Once cleared, "last" has lost its label and cannot match. If no dispatch happened, the result
  // is not checked.
  if (cleared) {
    EXPECT_EQ(found, -1);
  }
}

}  // namespace
}  // namespace qoxa::app::testing
