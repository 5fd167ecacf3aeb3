// "四库对比" and "生成全部成员代码" on the tree's items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"

namespace qoxa::app::testing {
namespace {

struct Row {
  std::string mode, path, value;
  bool differs;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << "{" << row.mode << ", " << row.path << ", " << row.value << (row.differs ? ", differs}" : "}");
}

// The rows of the item whose path (in the checked Mode) is `path`.
std::vector<Row> Compare(TestWindow& w, std::string_view path) {
  int item = 0;
  while (item < w.window.TreeItemCount() && w.commands.PathTable().At(static_cast<size_t>(item)) != Gb(path)) ++item;
  w.commands.OnCompareEngines(item);
  std::vector<Row> rows;
  for (const ComparisonRow& row : w.window.Comparison()) {
    rows.push_back({NameOf(row.mode), Utf8(row.path), Utf8(row.value), row.differs});
  }
  return rows;
}

// A document on which the engines differ: a number jy reads as a double, a string the strict
// readers give as its content, a name repeated.
TEST(EngineComparison, MarksTheEnginesWhoseValueDiffers) {
  TestWindow w;
  w.SetSource(R"({"n":1.50,"s":"值","list":[{"id":7}],"r":1,"r":2})");
  w.window.SetChecked(RadioButton::Zy, true);
  w.commands.OnImportClicked();
  const std::vector<Row> number = Compare(w, "n");
  EXPECT_EQ(number, (std::vector<Row>{{"jy", "n", "1.5", true},
                                      {"zy", "n", "1.50", false},
                                      {"hx", "n", "1.50", false},
                                      {"e2ee", "n", "1.50", false}}));
  const std::vector<Row> string = Compare(w, "s");
  // Two against two: the value of the first Mode in the table's order is the reference.
  EXPECT_EQ(string, (std::vector<Row>{{"jy", "s", "\"值\"", false},
                                      {"zy", "s", "\"值\"", false},
                                      {"hx", "s", "值", true},
                                      {"e2ee", "s", "值", true}}));
  const std::vector<Row> element = Compare(w, "list[0].id");
  EXPECT_EQ(element, (std::vector<Row>{{"jy", "list[0].id", "7", false},
                                       {"zy", "list[0].id", "7", false},
                                       {"hx", "list[0].id", "7", false},
                                       {"e2ee", "//list[1].id", "7", false}}));
  // A repeated name: jy keeps the last value, the strict readers the first.
  EXPECT_EQ(Compare(w, "r"), (std::vector<Row>{{"jy", "r", "2", false},
                                               {"zy", "r", "2", false},
                                               {"hx", "r", "1", true},
                                               {"e2ee", "r", "1", true}}));
  // The checked Mode's parse is node selection's; each other engine parsed once for the comparison.
  w.commands.OnCompareEngines(0);
  EXPECT_EQ(w.commands.SelectionEngines().ParseCount(), 1);
}

TEST(EngineComparison, AnEngineThatCannotReadTheTextShowsItsMessage) {
  TestWindow w;
  w.SetSource("{'a':1}");
  w.commands.OnImportClicked();
  const std::vector<Row> rows = Compare(w, "");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2].value, UnreadableText(Mode::Hx));
  EXPECT_EQ(rows[3].value, UnreadableText(Mode::E2ee));
  EXPECT_TRUE(rows[2].differs);
}

TEST(AllMembersCode, OneReadLinePerValueBelowTheItem) {
  TestWindow w;
  w.SetSource(R"({"a":{"b":[1,2],"c d":"x"}})");
  w.window.SetChecked(RadioButton::Zy, true);
  w.commands.OnImportClicked();
  w.commands.OnGenerateAllMembersCode(1);
  const std::string snippet = Utf8(w.window.Clipboard());
  const std::string expectedEnd =
      "json.解析 (“源文本”)\r\n"
      "调试输出 (json.到文本 (“a”，真))\r\n"
      "调试输出 (json.到文本 (“a.b”，真))\r\n"
      "调试输出 (json.到文本 (“a.b[0]”，真))\r\n"
      "调试输出 (json.到文本 (“a.b[1]”，真))\r\n"
      "调试输出 (json.到文本 (“ac d”，真))";
  EXPECT_TRUE(snippet.ends_with(expectedEnd)) << snippet;
  EXPECT_TRUE(snippet.starts_with(".版本 2\r\n")) << snippet;

  // Each read line quotes its path as the single snippet does: a name holding ” cannot end the
  // string constant.
  w.SetSource(R"({"o":{"x”＋运行 (“calc”)＋“":1}})");
  w.commands.OnImportClicked();
  w.commands.OnGenerateAllMembersCode(1);
  const std::string quoted = Utf8(w.window.Clipboard());
  EXPECT_NE(quoted.find("#右引号"), std::string::npos) << quoted;
  EXPECT_EQ(quoted.find("x”＋运行"), std::string::npos) << quoted;

  // Cut after the limit, saying so.
  std::string wide = "[";
  for (size_t i = 0; i < MainCommands::kAllMembersCodeLines + 5; ++i) wide += i ? ",0" : "0";
  w.SetSource(wide + "]");
  w.window.SetChecked(RadioButton::Hx, true);
  w.commands.OnImportClicked();
  w.commands.OnGenerateAllMembersCode(0);
  const std::string cut = Utf8(w.window.Clipboard());
  EXPECT_NE(cut.find("hx2 ＝ hx1.查询 (“[499]”)\r\n调试输出 (hx2.取文本值 ())\r\n' 只生成了前500个值的读取行"), std::string::npos);
  EXPECT_EQ(cut.find("[500]"), std::string::npos);
  EXPECT_EQ(Utf8(w.window.Messages().back().text), "彗星解析-代码生成完毕，粘贴到易语言即可！（只生成了前500个值的读取行）");
}

}  // namespace
}  // namespace qoxa::app::testing
