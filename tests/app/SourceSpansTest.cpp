// The source spans go through the text only as far as a question needs: whatever is asked first,
// each answer is the one a whole pass gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/SourceSpans.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::app::testing {
namespace {

// A text of many lines, longer than a few steps between the kept places, with Chinese text,
// CR LF and lone CRs.
std::string ManyLines() {
  std::string text = "[";
  for (int i = 0; i < 6000; ++i) {
    text += i == 0 ? "" : ",";
    text += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r";
    text += Gb("{\"名称\": \"中文\\\"" + std::to_string(i) + "\", \"v\": [1, {\"a\": []}]}");
  }
  return text + "]";
}

std::vector<std::string> Texts() {
  return {
      "{\"a\": [1, {\"b\": \"]}\"}], \"c\": {}}",
      // Comments and strings that hold brackets, escaped quotes and a backslash before a quote.
      "// [ {\n[1, /* ] } [ */ {\"x\": \"\\\"[\"}, \"\\\\\", [[]], '{']",
      // A character whose second byte is a backslash, right before the closing quote.
      "[\"\x81\\\", [2], {\"\x81\\\": [3]}]",
      // A text the document stops reading: the containers still open reach the text's end.
      "{\"a\": [1, 2, {\"b\": [",
      "[[1], [2]] [3]",
      "\"just a string\"",
      ManyLines(),
  };
}

TEST(SourceSpans, EachQuestionAnswersAsAfterAWholePass) {
  for (const std::string& text : Texts()) {
    tree::JsonDoc doc;
    doc.ParseText(text);
    const SourceSpans whole(doc, text.size());
    whole.InnermostAt(0, text);  // goes through the whole text
    // Every node of the small texts, some of the long one.
    const int step = doc.ValueCount() > 100 ? 97 : 1;
    for (int node = 1; node <= doc.ValueCount(); node += step) {
      const SourceSpans alone(doc, text.size());
      EXPECT_EQ(alone.SpanOf(node, text), whole.SpanOf(node, text)) << text.substr(0, 60) << " node " << node;
      EXPECT_EQ(alone.ParentOf(node, text), whole.ParentOf(node, text)) << text.substr(0, 60) << " node " << node;
    }
    // Asked back to front, the pass has gone furthest first.
    const SourceSpans backwards(doc, text.size());
    for (int node = doc.ValueCount(); node >= 1; --node)
      EXPECT_EQ(backwards.SpanOf(node, text), whole.SpanOf(node, text)) << text.substr(0, 60) << " node " << node;
  }
}

// The backslash that is a character's second byte escapes nothing: the quote after it closes.
TEST(SourceSpans, AStringEndsAtAQuoteThatNoBackslashEscapes) {
  const std::string text = "[\"\x81\\\", \"\\\"\\\\\", [2]]";
  tree::JsonDoc doc;
  ASSERT_TRUE(doc.ParseText(text));
  const SourceSpans spans(doc, text.size());
  EXPECT_EQ(spans.SpanOf(2, text), (SourceSpan{1, 5}));
  EXPECT_EQ(spans.SpanOf(3, text), (SourceSpan{7, 13}));
  EXPECT_EQ(spans.SpanOf(4, text), (SourceSpan{15, 18}));
}

TEST(SourceSpans, PlacesAreCountedFromTheTextWhateverWasAskedBefore) {
  const std::string text = ManyLines();
  tree::JsonDoc doc;
  ASSERT_TRUE(doc.ParseText(text));
  const SourceSpans spans(doc, text.size());
  const size_t offsets[] = {text.size() / 2, 5, text.size() - 1, 70000, 140001, text.size(), 0};
  for (const size_t offset : offsets) EXPECT_EQ(spans.PlaceOf(offset, text), CountPlace(text, offset)) << offset;
  for (size_t offset = 0; offset < text.size(); offset += 9973) {
    const SourceSpans fresh(doc, text.size());
    EXPECT_EQ(fresh.PlaceOf(offset, text), CountPlace(text, offset)) << offset;
  }
}

}  // namespace
}  // namespace qoxa::app::testing
