// The format and compact commands through the headless window.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "../treeengine/TreeTestSupport.h"  // Render: the values a text parses to
#include "app/FormatWork.h"
#include "app/HeadlessServices.h"
#include "app/MainCommands.h"
#include "app/text/Regex.h"
#include "formatengine/JsonCodec.h"
#include "platform/CodePage.h"

namespace qoxa::app {
namespace {

class FormatCommandsTest : public ::testing::Test {
 protected:
  std::string Run(void (MainCommands::*command)(), std::string_view source) {
    window.SetText(EditBox::Source, source);
    (commands.*command)();
    return window.Text(EditBox::Source);
  }

  HeadlessServices window;
  MainCommands commands{window};
};

TEST_F(FormatCommandsTest, FormatWritesMembersInKeyOrderWithFourSpacesAndCrLf) {
  const std::string formatted =
      Run(&MainCommands::OnFormatClicked, R"({"b":[1,2],"a":{"x":"y/z"},"c":true,"d":null,"e":1.50})");
  EXPECT_EQ(formatted,
            "{\r\n    \"a\" : {\r\n        \"x\" : \"y\\/z\"\r\n    },\r\n    \"b\" : [\r\n        1,\r\n        2\r\n"
            "    ],\r\n    \"c\" : true,\r\n    \"d\" : null,\r\n    \"e\" : 1.50\r\n}");
  EXPECT_TRUE(window.Messages().empty());
}

// Format and compact change the layout only: what they give parses to the values the text held,
// with every JSON number form, empty names, control characters, units a text cannot hold and
// ", " inside strings.
TEST_F(FormatCommandsTest, FormatAndCompactKeepEveryValue) {
  const std::string source = platform::Utf8ToGb18030(
      "{ \"numbers\" : [0, -0, 7, -7, 505874924095815681, -9223372036854775809, 0.5, -0.5, 0.1234567890123456,\r\n"
      "    1e5, 1E5, 1e+5, 1e-5, 1.5e3, 1.5E+3, -1.5e-3, 0e0, 1E22, 5e-324, 1.7976931348623157e308, 2.50],\r\n"
      "  \"\" : { \"\" : [ \"\" ], \"a\" : \"\" },\r\n"
      "  \"controls\" : \"\\u0001\\u001f\\b\\f\\n\\r\\t\tx\x7f\",\r\n"
      "  \"zero\" : \"a\\u0000b\", \"foo\\u0000bar\" : \"\\ud800 and \\uDFFF\",\r\n"
      "  \"commas\" : [ \"Bach, concertos pour piano\", \"{ x }\", \"a,\t b\", \", \", \"{\\r\\n}\" ],\r\n"
      "  \"中文\" : \"中文, 数据\", \"escapes\" : \"\\\"\\\\\\/ \\\\u0000\"\r\n"
      "}");
  tree::JsonDoc doc;
  ASSERT_TRUE(doc.ParseText(source));
  const std::string values = tree::testing::Render(doc);
  const std::string formatted = Run(&MainCommands::OnFormatClicked, source);
  const std::string compacted = Run(&MainCommands::OnCompactClicked, source);
  const std::string both = Run(&MainCommands::OnCompactClicked, formatted);
  ASSERT_TRUE(window.Messages().empty());
  for (const std::string& text : {formatted, compacted, both}) {
    std::string message;
    ASSERT_TRUE(doc.ParseText(text, false, &message)) << text << "\n" << message;
    EXPECT_EQ(tree::testing::Render(doc), values) << text;
  }
  EXPECT_NE(formatted, source);
  EXPECT_NE(compacted, source);
}

// A text that is no JSON, and one whose first value is a comment (it parses, holding no value:
// written back it would be an empty text), both fail and keep the text.
TEST_F(FormatCommandsTest, FormatOfTextWithoutAValueShowsWhyAndKeepsTheText) {
  struct Case {
    const char* source;
    const char* notice;
  };
  for (const Case& c : {Case{"nonsense", "格式化失败：解析空值出错(1:1)"},
                        Case{"// c\n{\"a\":1}", "格式化失败：文本以注释开头，其后没有读取任何值"},
                        Case{"/*x*/[1]", "格式化失败：文本以注释开头，其后没有读取任何值"}}) {
    HeadlessServices fresh;
    MainCommands freshCommands{fresh};
    fresh.SetText(EditBox::Source, c.source);
    freshCommands.OnFormatClicked();
    EXPECT_EQ(fresh.Text(EditBox::Source), c.source);
    ASSERT_EQ(fresh.Messages().size(), 1u) << c.source;
    EXPECT_EQ(fresh.Messages()[0].text, platform::Utf8ToGb18030("格式化失败"));
    EXPECT_EQ(fresh.Messages()[0].title, platform::Utf8ToGb18030("json解析"));
    EXPECT_EQ(fresh.Status(StatusPart::Notice), platform::Utf8ToGb18030(c.notice)) << c.source;
    EXPECT_EQ(fresh.Tone(StatusPart::Notice), StatusTone::Error);
  }
}

TEST_F(FormatCommandsTest, FormatSurvivesNestingDeeperThanTheParserAllows) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(Run(&MainCommands::OnFormatClicked, deep), deep);
  EXPECT_EQ(window.Messages().size(), 1u);
}

TEST_F(FormatCommandsTest, CompactRemovesWhiteSpaceAfterBraceAndCommaAndBeforeClosingBrace) {
  const struct {
    const char* source;
    const char* compacted;
  } cases[] = {
      {"{\r\n    \"a\" : 1,\r\n    \"b\" : [\r\n        1,\r\n        2\r\n    ]\r\n}",
       "{\"a\" : 1,\"b\" : [\r\n        1,2\r\n    ]}"},
      {"[ 1 ]", "[ 1 ]"},
      {"", ""},
      {"{\t\f\v}", "{}"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(&MainCommands::OnCompactClicked, c.source), c.compacted) << c.source;
}

// Compact works outside string literals only: what a string holds is a value.
TEST_F(FormatCommandsTest, CompactLeavesStringsAlone) {
  const struct {
    const char* source;
    const char* compacted;
  } cases[] = {
      {"[\"Bach, concertos pour piano\"]", "[\"Bach, concertos pour piano\"]"},
      {"{ \"a\" : \"{ x }\" , \"b\" : 1 }", "{\"a\" : \"{ x }\" ,\"b\" : 1}"},
      {"[\"q\\\", x\", 1, \"\\\\\", 2]", "[\"q\\\", x\",1,\"\\\\\",2]"},           // escaped quote; escaped backslash
      {"{'a': 'x, y' }", "{'a': 'x, y'}"},                                         // the lenient quote
      {"[\"it's, \", 'say \"hi\", ok' , 1]", "[\"it's, \",'say \"hi\", ok' ,1]"},  // the other quote is content
      {"[\"\x81\x5C\", 1]", "[\"\x81\x5C\",1]"},                                   // a second byte 0x5C escapes nothing
      {"[\"\\\x81\x5C\", 1]", "[\"\\\x81\x5C\",1]"},                               // an escaped two-byte character
      {"[\"\x81\x81\x5C\", 1]", "[\"\x81\x81\x5C\", 1]"},  // a real backslash after a character: still open
      {"[1, \"open, string", "[1,\"open, string"},         // an unclosed string runs to the end
  };
  for (const auto& c : cases) EXPECT_EQ(Run(&MainCommands::OnCompactClicked, c.source), c.compacted) << c.source;
}

TEST_F(FormatCommandsTest, CompactKeepsChineseText) {
  const std::string source = platform::Utf8ToGb18030("{ \"名称\" : \"中文, 数据\" }");
  EXPECT_EQ(Run(&MainCommands::OnCompactClicked, source), platform::Utf8ToGb18030("{\"名称\" : \"中文, 数据\"}"));
}

// The command does the three replacements in one pass outside strings; on any text of valid
// characters the result must be the one of the three Regex passes applied to each stretch between
// string literals (a literal starts and ends with a quote, so no run of white space that the
// replacements remove touches one), braces hidden in two-byte characters included.
TEST_F(FormatCommandsTest, CompactEqualsTheThreeRegularExpressionReplacementsOutsideStrings) {
  const std::string outside[] = {"{",        "}",        ",",
                                 " ",        "\t",       "\r\n",
                                 "\v",       "\f",       "a",
                                 "[",        ":",        platform::Utf8ToGb18030("中"),
                                 "\x81\x7B", "\x81\x7D", "\x81\x30\x81\x30"};
  // What a string literal may hold besides its closing quote: the same pieces, escapes, the other
  // quote, and a character whose second byte is a backslash.
  std::vector<std::string> inside(std::begin(outside), std::end(outside));
  for (const char* piece : {"\\\\", "\\\"", "\\'", "\\n", "\x81\x5C"}) inside.emplace_back(piece);
  std::mt19937 random(20261211);
  Regex regex;
  auto replaced = [&](std::string text) {
    for (const auto& [pattern, replacement] : {std::pair{"{(\\s+)", "{"}, {",(\\s+)", ","}, {"(\\s+)}", "}"}}) {
      EXPECT_TRUE(regex.Execute(pattern, text));
      text = regex.Replace(replacement);
    }
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    std::string expected;
    const int stretches = static_cast<int>(random() % 4);
    for (int stretch = 0; stretch <= stretches; ++stretch) {
      std::string plain;
      for (int i = static_cast<int>(random() % 12); i > 0; --i) plain += outside[random() % std::size(outside)];
      text += plain;
      expected += replaced(plain);
      if (stretch == stretches && random() % 2 == 0) break;
      const char quote = random() % 3 == 0 ? '\'' : '"';
      std::string literal(1, quote);
      for (int i = static_cast<int>(random() % 8); i > 0; --i) {
        literal += inside[random() % inside.size()];
        if (random() % 6 == 0) literal += quote == '"' ? '\'' : '"';
      }
      if (stretch < stretches || random() % 2 == 0) literal += quote;  // the last one may stay open
      text += literal;
      expected += literal;
    }
    ASSERT_EQ(Run(&MainCommands::OnCompactClicked, text), expected) << text;
  }
}

TEST_F(FormatCommandsTest, CompactKeepsBytesThatFormNoCharacter) {
  EXPECT_EQ(Run(&MainCommands::OnCompactClicked, "{ \xFF, \x81}\x80 }"), "{\xFF,\x81}\x80}");
}

// 压缩为一行: no white space outside strings, everything else byte for byte as written.
TEST_F(FormatCommandsTest, MinifyRemovesAllWhiteSpaceOutsideStrings) {
  const struct {
    std::string source, minified;
  } cases[] = {
      {"{ \"a\" : [ 1 , 2 ] ,\r\n\t\"b\" : \"x y\\\" z\" }", "{\"a\":[1,2],\"b\":\"x y\\\" z\"}"},
      {" \r\n [ ] \n", "[]"},
      {"[ -1.50e+3 , 0 , true , null , \"\\u4e2d\\/\\ud800\" ]", "[-1.50e+3,0,true,null,\"\\u4e2d\\/\\ud800\"]"},
      // A two-byte character whose second byte is a backslash does not escape the closing quote.
      {"[ \"\x81\x5C\" , \" \" ]", "[\"\x81\x5C\",\" \"]"},
      {platform::Utf8ToGb18030("{ \"中 文\" : \"数 据\" }"), platform::Utf8ToGb18030("{\"中 文\":\"数 据\"}")},
      {"\"only a string\"", "\"only a string\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(&MainCommands::OnMinifyClicked, c.source), c.minified);
    EXPECT_TRUE(window.Messages().empty()) << c.source;
    EXPECT_EQ(window.Status(StatusPart::Notice), "");
  }
  // What it writes of a rich document reads as the same values.
  const std::string rich = platform::Utf8ToGb18030(
      "{\"n\": [0, -0, 1E22, 5e-324, 2.50], \"\": {\"\": [\"\"]}, \"c\": \"\\u0001\\b\\n\\t\\u0000\",\n"
      " \"e\": \"\\\"\\\\\\/\", \"中文\": \"中文, 数据 { }\", \"dup\": 1, \"dup\": 2}");
  tree::JsonDoc doc;
  ASSERT_TRUE(doc.ParseText(rich));
  const std::string values = tree::testing::Render(doc);
  const std::string minified = Run(&MainCommands::OnMinifyClicked, rich);
  ASSERT_TRUE(window.Messages().empty());
  EXPECT_EQ(minified.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(minified.find(": "), std::string::npos);
  ASSERT_TRUE(doc.ParseText(minified));
  EXPECT_EQ(tree::testing::Render(doc), values);
}

// Text that is not strict JSON stays as it is, with the format command's kind of message; the
// status line says where the text stops being JSON when it can.
TEST_F(FormatCommandsTest, MinifyOfTextThatIsNotJsonKeepsTheText) {
  const struct {
    std::string source, notice;
  } cases[] = {
      {"nonsense", "压缩失败：解析空值出错(1:1)"},
      {"[1, 2", "压缩失败：数组定义格式不完整(1:6)"},
      {"[1, /* two */ 2]", "压缩失败：不是标准 JSON（含注释、单引号或其他扩展写法）"},
      {"[1] [2]", "压缩失败：不是标准 JSON（含注释、单引号或其他扩展写法）"},
  };
  for (const auto& c : cases) {
    window.ClearMessages();
    EXPECT_EQ(Run(&MainCommands::OnMinifyClicked, c.source), c.source);
    ASSERT_EQ(window.Messages().size(), 1u);
    EXPECT_EQ(window.Messages()[0].text, platform::Utf8ToGb18030("压缩失败"));
    EXPECT_EQ(window.Messages()[0].title, platform::Utf8ToGb18030("json解析"));
    EXPECT_EQ(platform::Gb18030ToUtf8(window.Status(StatusPart::Notice)), c.notice);
  }
}

// The work of both commands on its own, as a worker runs it: cancelled, it gives nothing, and the
// commands leave the source box as it was.
TEST(FormatWork, CancelledWorkGivesNothing) {
  platform::WorkProgress progress;
  const platform::ProgressStep step(&progress, 0, 1);
  format::JsonCodec codec;
  const std::optional<FormattedText> formatted = FormatSourceText(codec, "[1]", step);
  ASSERT_TRUE(formatted.has_value());
  EXPECT_TRUE(formatted->ok);
  EXPECT_EQ(progress.Share(), 1.0);
  EXPECT_FALSE(FormatSourceText(codec, "x", step)->ok);
  progress.RequestCancel();
  EXPECT_EQ(FormatSourceText(codec, "[1]", step), std::nullopt);
  EXPECT_EQ(CompactSourceText("{ }", step), std::nullopt);
  EXPECT_FALSE(MinifySourceText("[ 1 ]", step).has_value());
}

}  // namespace
}  // namespace qoxa::app
