/*
 * ReadJson is checked on rejected and accepted texts, and NextToken and IsNumberToken are checked
 * on their own. A rejected text must leave ok at 0, a null node and one fixed message. An accepted
 * text is written back with Format, compact and unsorted, so the lenient reads are visible:
 * trailing commas, a lone "-", a bare number and text after the root value. The expected messages
 * pass through Utf8ToGb18030, so they are compared as GB18030 bytes.
 */
#include <gtest/gtest.h>

#include "formatengine/JsonCodec.h"
#include "platform/CodePage.h"

namespace qoxa::format {
namespace {

using platform::Utf8ToGb18030;

// The last three cases set the depth limit. 1001 brackets fail as too deep. 100000 "{" fail
// sooner, because the token after the first "{" is another "{" where a quoted name is due.
TEST(CodecReader, MessagesOfFailures) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"", Utf8ToGb18030("要解析的JSON内容为空")},
      {Utf8ToGb18030(" 　 "), Utf8ToGb18030("要解析的JSON内容为空")},
      {"[1 2]", Utf8ToGb18030("未知的符号“2”")},
      {"[abc]", Utf8ToGb18030("未知的符号“abc”")},
      {"[,1]", Utf8ToGb18030("未知的符号“,”")},
      {"[1e]", Utf8ToGb18030("未知的符号“e”")},  // an exponent needs its digits
      {"[1e+]", Utf8ToGb18030("未知的符号“e+”")},
      {"[1", Utf8ToGb18030("解析出错，JSON格式不正确")},
      {"[", Utf8ToGb18030("JSON文本格式不正确")},
      {"[\"a\nb\"]", Utf8ToGb18030("JSON文本格式不正确")},
      {"{a:1}", Utf8ToGb18030("解析出错，对象名称必须带引号")},
      {"{\"a\" 1}", Utf8ToGb18030("解析出错，未找到分割符 \":\"")},
      {"{\"a\":1 \"b\":2}", Utf8ToGb18030("解析出错，JSON格式不正确")},
      {"{\"a\":[1,}", Utf8ToGb18030("未知的符号“}”")},
      {Utf8ToGb18030("[中]"), Utf8ToGb18030("未知的符号“中”")},
      {"[\xB0\x5D]", Utf8ToGb18030("未知的符号“") + "\xB0\x5D" +
                         Utf8ToGb18030("”")},  // a two-byte word is not cut at its second byte "]"
      {std::string(1001, '[') + std::string(1001, ']'), Utf8ToGb18030("嵌套层数过深")},
      {std::string(100000, '{'), Utf8ToGb18030("解析出错，对象名称必须带引号")},
      {std::string(100000, '['), Utf8ToGb18030("嵌套层数过深")},
  };
  JsonCodec codec;
  for (const Case& c : cases) {
    ParseResult result;
    JsonNode node = codec.ReadJson(c.text, result);
    // The message is trimmed to 20 bytes so that the 100000-byte texts do not flood the failure
    // output.
    EXPECT_EQ(result.ok, 0) << c.text.substr(0, 20);
    EXPECT_EQ(result.message, c.message) << c.text.substr(0, 20);
    EXPECT_TRUE(node.IsNullType()) << c.text.substr(0, 20);
  }
}

// "{}xyz" shows that whatever follows the root value is ignored. "tr ue" shows that a word split
// by a blank still reads as true.
TEST(CodecReader, AcceptedTexts) {
  struct Case {
    const char* text;
    const char* compact;  // the node written with pretty false, sortMembers false
  } cases[] = {
      {"{\"a\":1,}", "{\"a\":1}"},
      {"[1,]", "[1]"},
      {"[]", "[]"},
      {"{}", "{}"},
      {"[1.5, -2, 3, -, 2.]", "[1.5,-2,3,0,2]"},
      {"123", "[123]"},
      {"\n", "[]"},
      {"{}xyz", "{}"},
      {"[tr ue, null, \"a\\/b\\u0041\"]", "[true,null,\"a\\/b\\\\u0041\"]"},
      {"{\"a\":xyz}", "{\"a\":}"},  // an "unknow" member writes no value
      {"{\"\":1,\"b\":2}", "{\"\":1,\"b\":2}"},  // an empty name is kept
      {"[1e5, 1E22, 2.5e3, -1E-2, 0.10]", "[1e5,1e22,2.5e3,-1e-2,0.10]"},  // JSON numbers as written
      {"[\"\x81\\\"]", "[\"\x81\\\"]"},  // the lead byte takes the backslash with it
  };
  JsonCodec codec;
  for (const Case& c : cases) {
    ParseResult result;
    JsonNode node = codec.ReadJson(c.text, result);
    EXPECT_EQ(result.ok, 1) << c.text << ": " << result.message;
    EXPECT_EQ(codec.Format(node, false, false), c.compact) << c.text;
  }
  // Element counts from 1. Here Element(1) is 1.5, a double, and Element(2) is -2, a long.
  ParseResult result;
  JsonNode node = codec.ReadJson("{\"a\":xyz,\"n\":[1.5,-2]}", result);
  EXPECT_EQ(node.Member("a").TypeName(), "unknow");
  EXPECT_EQ(node.Member("n").Element(1).TypeName(), "double");
  EXPECT_EQ(node.Member("n").Element(2).TypeName(), "long");
  node = codec.ReadJson("[1e5,2.5e3]", result);
  EXPECT_EQ(node.Element(1).TypeName(), "long");  // a point makes a double, an exponent does not
  EXPECT_EQ(node.Element(2).TypeName(), "double");
  // 1000 levels is accepted. The 1001-level case above fails, so the limit lies between the two.
  JsonNode nested = codec.ReadJson(std::string(1000, '[') + std::string(1000, ']'), result);
  EXPECT_EQ(result.ok, 1);
}

TEST(CodecReader, Tokens) {
  JsonCodec codec;
  MemoryStream stream;
  stream.Write(" {\"a\\\"\x81\"\" : -1.5e3 tr\tue,\"cut\n");
  stream.Rewind();
  std::vector<std::string> tokens;
  // The loop ends at the first empty token. "\"cut\n" gives that empty token, so nothing after the
  // last "," is collected.
  for (std::string t; !(t = codec.NextToken(stream)).empty();) tokens.push_back(t);
  // The lead byte 0x81 takes the quote after it as its second byte. So the string token runs to
  // the next quote, giving "a\"<81>"". The word "tr\tue" comes back joined as "true".
  EXPECT_EQ(tokens, (std::vector<std::string>{"{", "\"a\\\"\x81\"\"", ":", "-1.5e3", "true", ","}));
  EXPECT_TRUE(codec.IsNumberToken("-1.2.3"));
  EXPECT_FALSE(codec.IsNumberToken(""));
  EXPECT_TRUE(codec.IsNumberToken("1e5"));
  EXPECT_TRUE(codec.IsNumberToken("1.5E-3"));
  EXPECT_FALSE(codec.IsNumberToken("1e"));
  EXPECT_FALSE(codec.IsNumberToken("1e+"));
  EXPECT_FALSE(codec.IsNumberToken("e5"));
}

}  // namespace
}  // namespace qoxa::format
