// The format command's writer straight from the tree document writes exactly what the codec's
// node road writes (ParseToNode, then Format with no sorting), whole or handed over in pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatengine/JsonCodec.h"
#include "platform/CodePage.h"
#include "platform/WorkProgress.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::format {
namespace {

std::string NodeRoad(const JsonCodec& codec, std::string_view text) {
  ParseResult result;
  const JsonNode node = codec.ParseToNode(text, result);
  EXPECT_TRUE(result.ok) << text;
  return codec.Format(node, true, false, 0);
}

TEST(DocWriter, WritesWhatTheNodeRoadWrites) {
  std::string wide = "{";
  for (int i = 40; i > 0; --i) {
    wide.append("\"").append(static_cast<size_t>(i % 7), 'k').append(std::to_string(i));
    wide.append("\":").append(std::to_string(i)).append(",");
  }
  wide += "\"k1\":\"again\"}";
  std::string deep;
  for (int i = 0; i < 900; ++i) deep += i % 2 ? "{\"a\":" : "[";
  deep += "0";
  for (int i = 899; i >= 0; --i) deep += i % 2 ? "}" : "]";
  const std::vector<std::string> texts = {
      "0",
      "-1.5e+3",
      "\"a\\u4e2d\\\"b\"",
      "true",
      "null",
      "[]",
      "{}",
      "[[],{},[[]]]",
      R"({"b":[1,2],"a":{"x":"y/z"},"c":true,"d":null,"e":1.50})",
      R"({"a":1,"a":2,"":3,"A":{"a":[]},"aa":[{"":{}}]})",                      // repeated and empty names
      R"([.5, 007, 1-2, 1E5, 2.5e3, -0, 1e-2, 505874924095815681])",            // lenient and exact numbers
      R"(["\u0000", {"foo\u0000bar": "\ud800x"}, "\\u0000", "\t\b\f\u0012"])",  // kept escapes
      platform::Utf8ToGb18030(R"({"名称":"中文","数据":[{"值":"😀"}],"a b":"it's"})"),
      R"({"a":1 "b":2,})",
      "[1 2 3]",
      wide,
      deep};
  JsonCodec codec;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    tree::JsonDoc doc;
    ASSERT_TRUE(doc.ParseText(text));
    std::string whole;
    EXPECT_TRUE(codec.FormatDocument(doc, whole));
    EXPECT_EQ(whole, NodeRoad(codec, text));
    // Handed over in pieces (here after every value), the pieces make the same text.
    std::string pieces;
    std::string out;
    EXPECT_TRUE(codec.FormatDocument(doc, out, [&](std::string& piece) {
      pieces += piece;
      piece.clear();
    }));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(pieces, whole);
  }
}

// A string or name that holds both a backslash and an escape kept as written (U+0000, a lone
// surrogate) is written back with both: neither becomes the other's text.
TEST(DocWriter, KeepsBackslashesBesideKeptEscapes) {
  const struct {
    const char* text;
    const char* formatted;
  } cases[] = {
      {R"(["\\\udc00"])", "[\r\n    \"\\\\\\udc00\"\r\n]"},
      {R"(["a\\b\u0000"])", "[\r\n    \"a\\\\b\\u0000\"\r\n]"},
      {R"({"\u005c\ud800":1})", "{\r\n    \"\\\\\\ud800\" : 1\r\n}"},
  };
  const JsonCodec codec;
  for (const auto& c : cases) {
    tree::JsonDoc doc;
    ASSERT_TRUE(doc.ParseText(c.text)) << c.text;
    std::string formatted;
    EXPECT_TRUE(codec.FormatDocument(doc, formatted));
    EXPECT_EQ(formatted, c.formatted) << c.text;
    EXPECT_EQ(NodeRoad(codec, c.text), c.formatted) << c.text;
  }
}

// A lenient number beyond the range of doubles is written as a JSON number, never as "inf".
TEST(DocWriter, WritesNumbersBeyondDoublesAsJsonNumbers) {
  const JsonCodec codec;
  const char* text = "[.5e999,-.5E999,.5]";
  const char* formatted = "[\r\n    1e999,\r\n    -1e999,\r\n    0.5\r\n]";
  tree::JsonDoc doc;
  ASSERT_TRUE(doc.ParseText(text));
  std::string written;
  EXPECT_TRUE(codec.FormatDocument(doc, written));
  EXPECT_EQ(written, formatted);
  EXPECT_EQ(NodeRoad(codec, text), formatted);
}

TEST(DocWriter, StopsWhenAsked) {
  std::string text = "[";
  for (int i = 0; i < 200000; ++i) text += "[1],";
  text += "0]";
  tree::JsonDoc doc;
  ASSERT_TRUE(doc.ParseText(text));
  platform::WorkProgress progress;
  const platform::ProgressStep step(&progress, 0, 1);
  std::string out;
  JsonCodec codec;
  EXPECT_TRUE(codec.FormatDocument(doc, out, {}, &step));
  EXPECT_GT(progress.Share(), 0.5);
  progress.RequestCancel();
  out.clear();
  EXPECT_FALSE(codec.FormatDocument(doc, out, {}, &step));
}

}  // namespace
}  // namespace qoxa::format
