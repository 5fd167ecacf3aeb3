/*
 * JsonCodec's writer is checked here: Format with pretty, sortMembers and a start level; WriteNode
 * appending to a builder; QuoteText and UnquoteText, which also rewrite their argument; SortTexts
 * and IndentText. ParseToNode and FromDoc are checked too, as they read through tree::JsonDoc.
 * Parse wraps ParseToNode and uses EXPECT rather than ASSERT, so a rejected text still returns its
 * node and the test goes on.
 */
#include <gtest/gtest.h>

#include "formatengine/JsonCodec.h"
#include "platform/CodePage.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::format {
namespace {

JsonNode Parse(std::string_view text) {
  JsonCodec codec;
  ParseResult result;
  JsonNode node = codec.ParseToNode(text, result);
  EXPECT_EQ(result.ok, 1) << text << ": " << result.message;
  return node;
}

// Pretty output uses CRLF, four spaces per level and " : " between a name and its value. "/" is
// escaped as "\/", and "1.50" keeps its digits. Even with sortMembers false, members come out as
// a, b, c, d, e from the source order b, a, c, d, e.
TEST(CodecWriter, PrettyLayoutIsExact) {
  JsonCodec codec;
  const JsonNode node = Parse(R"({"b":[1,2],"a":{"x":"y/z"},"c":true,"d":null,"e":1.50})");
  EXPECT_EQ(codec.Format(node, true, false, 0),
            "{\r\n"
            "    \"a\" : {\r\n"
            "        \"x\" : \"y\\/z\"\r\n"
            "    },\r\n"
            "    \"b\" : [\r\n"
            "        1,\r\n"
            "        2\r\n"
            "    ],\r\n"
            "    \"c\" : true,\r\n"
            "    \"d\" : null,\r\n"
            "    \"e\" : 1.50\r\n"
            "}");
  EXPECT_EQ(codec.Format(node, false, false, 0), R"({"a":{"x":"y\/z"},"b":[1,2],"c":true,"d":null,"e":1.50})");
}

// An empty container in pretty mode keeps a blank line between its brackets. Level 2 indents the
// first bracket by 8 spaces. Of repeated names, the first is kept: {"x":1,"x":2} gives {"x":1}.
// For {"ab":1,"b":2}, false gives b first, while true gives character order, ab first.
TEST(CodecWriter, LayoutCases) {
  struct Case {
    const char* source;
    bool pretty;
    bool sortMembers;
    int level;
    const char* expected;
  } cases[] = {
      {"[]", true, false, 0, "[\r\n\r\n]"},
      {R"({"e":{}})", true, false, 0, "{\r\n    \"e\" : {\r\n\r\n    }\r\n}"},
      {"[[]]", false, false, 0, "[[]]"},
      {R"({"ab":1,"b":2})", false, false, 0, R"({"b":2,"ab":1})"},
      {R"({"ab":1,"b":2})", false, true, 0, R"({"ab":1,"b":2})"},
      {R"({"a/b":1})", true, false, 0, "{\r\n    \"a\\/b\" : 1\r\n}"},
      {"[1]", true, false, 2, "        [\r\n            1\r\n        ]"},
      {"[\"a\\tb\\nc\\u0001\\\\\"]", false, false, 0, "[\"a\\tb\\nc\\u0001\\\\\"]"},
      {"[\"\\b\\f\\r\\\"\"]", false, false, 0, "[\"\\b\\f\\r\\\"\"]"},
      // JSON numbers as written; the reader's other forms through a double.
      {"[12345678901234567, 1.0, 2.50, -0.0]", false, false, 0, "[12345678901234567,1.0,2.50,-0.0]"},
      {"[.5, 007, 1-2, -, -.5, 01.5]", false, false, 0, "[0.5,7,1,0,-0.5,1.5]"},
      {R"({"x":1,"x":2})", false, false, 0, R"({"x":1})"},
  };
  JsonCodec codec;
  for (const Case& c : cases)
    EXPECT_EQ(codec.Format(Parse(c.source), c.pretty, c.sortMembers, c.level), c.expected) << c.source;
}

// A default node writes "null". A long "-0" writes "0", and an "unknow" node writes nothing at
// all.
TEST(CodecWriter, NodeValuesAsWritten) {
  JsonCodec codec;
  JsonNode n;
  EXPECT_EQ(codec.Format(n), "null");
  n.SetString("1");
  n.TypeName("double");
  EXPECT_EQ(codec.Format(n), "1");
  n.TypeName("LONG");  // type words are matched ignoring case
  n.SetString("-0");
  n.TypeName("Long");
  EXPECT_EQ(codec.Format(n), "0");
  n.TypeName("unknow");
  EXPECT_EQ(codec.Format(n), "");
  n.TypeName("ARRAY");  // only an "array" node counts its elements
  EXPECT_EQ(codec.Format(n, false), "[]");
  std::string builder = "x";
  // The last argument chooses the return value. With false, the call returns "" and the text goes
  // only into builder. With true, it returns the builder's whole text, here "xtrue    3".
  EXPECT_EQ(codec.WriteNode(codec.MakeBool(true), true, true, 1, builder, false), "");
  EXPECT_EQ(builder, "xtrue");
  EXPECT_EQ(codec.WriteNode(codec.MakeLong(3), true, true, 1, builder, true), "xtrue    3");
}

TEST(CodecWriter, EscapingBothWays) {
  JsonCodec codec;
  // Two-byte characters whose second byte is 0x5C (a backslash) or 0x2F... stay whole.
  const std::string tricky =
      "\x81\x5C"
      "n\x95\x5C\"";
  // Only the lone quote gains a backslash. The 0x81 0x5C and 0x95 0x5C pairs are two-byte
  // characters, so their 0x5C is left as it is.
  std::string s = tricky;
  EXPECT_EQ(codec.QuoteText(s),
            "\"\x81\x5C"
            "n\x95\x5C\\\"\"");
  EXPECT_EQ(s,
            "\x81\x5C"
            "n\x95\x5C\\\"");
  // The trailing "\\\\" becomes one backslash, and the 0x5C inside each 0x81 pair is not read as
  // an escape.
  s = "\x81\x5C"
      "n\x81\x5C\\\\";
  EXPECT_EQ(codec.UnquoteText(s),
            "\x81\x5C"
            "n\x81\x5C\\");
  struct Case {
    const char* in;
    const char* out;
  } unquote[] = {
      {"a\\\"b", "a\"b"},     {"x\\\\y", "x\\y"}, {"\\/\\r\\n\\t\\b\\f", "/\r\n\t\b\f"},
      {"\\\\n", "\\\n"},  // "\\" goes last, so an escaped backslash before n is not restored
      {"\\u4E2D", "\\u4E2D"},
  };
  for (const Case& c : unquote) {
    std::string t = c.in;
    EXPECT_EQ(codec.UnquoteText(t), c.out) << c.in;
    EXPECT_EQ(t, c.out);
  }
  std::string all = "\\\"/\r\n\t\b\f\x01";
  EXPECT_EQ(codec.QuoteText(all), "\"\\\\\\\"\\/\\r\\n\\t\\b\\f\\u0001\"");
}

// The order is by unsigned byte code. "B" (0x42) comes before "a", a prefix comes before its
// longer texts (a < ab < abc), and 0x7F comes before 0xB0. Duplicates are kept, and true gives the
// exact reverse.
TEST(CodecWriter, SortTextsByCharacterCode) {
  JsonCodec codec;
  std::vector<std::string> list{"b", "ab", "B", "\xB0\xA1", "a", "\x7F", "abc", "a"};
  codec.SortTexts(list, false);
  EXPECT_EQ(list, (std::vector<std::string>{"B", "a", "a", "ab", "abc", "b", "\x7F", "\xB0\xA1"}));
  codec.SortTexts(list, true);
  EXPECT_EQ(list, (std::vector<std::string>{"\xB0\xA1", "\x7F", "b", "abc", "ab", "a", "a", "B"}));
  // IndentText gives four spaces per level, so level 2 is 8 spaces. A negative level, or pretty
  // false, gives "".
  EXPECT_EQ(codec.IndentText(true, 2), "        ");
  EXPECT_EQ(codec.IndentText(true, -1), "");
  EXPECT_EQ(codec.IndentText(false, 2), "");
}

// The read unescapes "a\/b" to "a/b". Keys reports 3 names in the order a, b, c. result.node holds
// a tree that formats the same as the returned node.
TEST(ParseToNode, ReadsThroughTheTreeEngine) {
  JsonCodec codec;
  ParseResult result;
  JsonNode node = codec.ParseToNode(R"({"b":1,"a":"a\/b","c":[true,null]})", result);
  ASSERT_EQ(result.ok, 1);
  EXPECT_EQ(result.message, "");
  std::vector<std::string> keys;
  EXPECT_EQ(node.Keys(keys), 3);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(node.Member("a").GetText(), "a/b");
  EXPECT_EQ(node.Member("b").TypeName(), "long");
  EXPECT_EQ(node.Member("c").Element(2).TypeName(), "null");
  EXPECT_EQ(codec.Format(result.node, false), codec.Format(node, false));

  // result.node held a long before the call. A failed parse leaves both it and the returned node
  // null.
  ParseResult failed;
  failed.node.SetLong(5);
  JsonNode none = codec.ParseToNode("{", failed);
  EXPECT_EQ(failed.ok, 0);
  EXPECT_NE(failed.message, "");
  EXPECT_TRUE(none.IsNullType());
  EXPECT_TRUE(failed.node.IsNullType());
}

// FromDoc adds the document's values to the target rather than replacing it. [1,2] into [1,2]
// gives [1,2,1,2]. In the object, the document's first "x" (1) replaces "old", and its later "x":3
// is dropped.
TEST(ParseToNode, FromDocAddsToTheTarget) {
  JsonCodec codec;
  ParseResult result;
  JsonNode twice = codec.ParseToNode("[1,2]", result);
  tree::JsonDoc doc;
  ASSERT_TRUE(doc.ParseText("[1,2]"));
  EXPECT_EQ(codec.FromDoc(doc, twice), 1);
  EXPECT_EQ(codec.Format(twice, false), "[1,2,1,2]");
  JsonNode object;
  object.SetMember("x", codec.MakeString("old"));
  ASSERT_TRUE(doc.ParseText(R"({"x":1,"y":2,"x":3})"));
  EXPECT_EQ(codec.FromDoc(doc, object), 1);
  EXPECT_EQ(codec.Format(object, false), R"({"x":1,"y":2})");
}

// Parsing 100000 levels fails and gives a null node, yet a tree built by hand to the same depth
// still formats. The length is 100000 "[" plus "null" plus 100000 "]", which is 200004. The
// innermost null starts at offset 100000, so offsets 99998 to 100005 read "[[null]]".
TEST(ParseToNode, DeepDocumentsFailWithoutCrashing) {
  JsonCodec codec;
  ParseResult result;
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  JsonNode node = codec.ParseToNode(deep, result);
  EXPECT_EQ(result.ok, 0);
  EXPECT_TRUE(node.IsNullType());
  JsonNode built;
  for (int i = 0; i < 100000; ++i) {
    // Each pass wraps the tree so far in a new array. The innermost element is the default node,
    // which writes "null".
    JsonNode parent;
    parent.AddElement(built);
    built = std::move(parent);
  }
  const std::string text = codec.Format(built, false);
  EXPECT_EQ(text.size(), 200004u);
  EXPECT_EQ(text.substr(99998, 8), "[[null]]");
}

}  // namespace
}  // namespace qoxa::format
