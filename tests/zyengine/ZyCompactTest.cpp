// The compact document against the records: the same text parsed both ways must give the same
// result code and the same answers, before and after the compact one is turned into records.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "zyengine/ZyCodePage.h"
#include "zyengine/ZyJson.h"
#include "zyengine/ZyScanner.h"

namespace qoxa::zy {
namespace {

struct Parsed {
  int code = 0;
  ZyJson doc;
};

Parsed Compact(const std::string& text, bool decodeUnicode) {
  Parsed p;
  p.doc.Parse(text, decodeUnicode, &p.code);
  return p;
}

Parsed Records(const std::string& text, bool decodeUnicode) {
  Parsed p;
  p.doc.Create();
  p.code = ParseInto(p.doc.Root(), text, decodeUnicode);
  return p;
}

// Every answer the compact document gives itself, then the same once it has records.
void ExpectSameDocuments(const std::string& text, bool decodeUnicode, const std::vector<std::string>& paths) {
  SCOPED_TRACE(::testing::PrintToString(text));
  Parsed compact = Compact(text, decodeUnicode);
  const Parsed records = Records(text, decodeUnicode);
  ASSERT_EQ(compact.code, records.code);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(compact.doc.ToText(path), records.doc.ToText(path));
    EXPECT_EQ(compact.doc.ToText(path, true, false), records.doc.ToText(path, true, false));
    EXPECT_EQ(compact.doc.ToTextW(ToUtf16(path), true), records.doc.ToTextW(ToUtf16(path), true));
    EXPECT_EQ(compact.doc.TypeAt(path), records.doc.TypeAt(path));
    EXPECT_EQ(compact.doc.CountAt(path), records.doc.CountAt(path));
    EXPECT_EQ(compact.doc.HasPath(path), records.doc.HasPath(path));
  }
  // A copy of the handle shares the compact document; turning it into records shows in both.
  const ZyJson copy = compact.doc;
  std::vector<std::string> keys, expectedKeys;
  EXPECT_EQ(copy.KeysAt("", keys), records.doc.KeysAt("", expectedKeys));
  EXPECT_EQ(keys, expectedKeys);
  for (const std::string& path : paths) {
    EXPECT_EQ(compact.doc.ToText(path, true), records.doc.ToText(path, true));
    EXPECT_EQ(compact.doc.TextFormAt(path), records.doc.TextFormAt(path));
    EXPECT_EQ(compact.doc.StringAt(path), records.doc.StringAt(path));
    EXPECT_EQ(compact.doc.IntegerAt(path), records.doc.IntegerAt(path));
    EXPECT_EQ(compact.doc.DoubleAt(path), records.doc.DoubleAt(path));
  }
}

std::string WideObject() {
  // More members than the linear search takes, repeated under the same key written otherwise.
  std::string text = "{";
  for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  return text + R"("k5":"five", k7 :[7], "k\u0031":"one", "k\/2":{"x":2}, 'k39':null})";
}

TEST(ZyCompact, AnswersAsTheRecordsDo) {
  const std::vector<std::string> paths = {"",      "a",     "a[1]", "a[1].b",   "[0]", "[1]", "[2]",   "k1", "k5", "k7",
                                          "k/2.x", "k\\.1", "k39",  "\xD6\xD0", "s",   "n",   "[0].a", "b",  "c"};
  const std::vector<std::string> texts = {
      R"({"a":[1.50,{"b":raw}],"s":"t\"\/\\ \u4e2d","n":-0,"f":false,"t":true,"z":null})",
      R"({'a':'b', c : x , " a ":2, "a":[3]})",  // the trimmed key repeats "a": last value, first place
      R"({"a":1,"b":{"c":1},"a":{"c":2},"b":3})",
      R"({"a":1} {"b":2} {"a":3})",  // the root opens again with its members
      R"({"a":1} [5])",
      R"({"a":1} [])",  // and again as the other kind, emptied
      R"({"a":1])",
      R"([1,2}")",
      "{[1]}",
      R"({"":{"b":1}})",
      R"([[], {}, [ 1 , 2 ] , "x" , y z ])",
      R"(["a","b":"c"])",
      "[1,,2]",
      "[1,]",
      "{{}}",
      R"({"a":[1,2)",
      R"(""{"a":1}")",
      "  12  ",
      " 1.50 ",
      "abc",
      R"([1] "x)",
      "[1e400,-1e-400,12345678901234567890,0x10,+5,.5,1.]",
      "{\"\xD6\xD0\":\"\xCA\xFD\xBE\xDD\x94\x39\xFC\x36\",\"\xD6\xD0\":[\"\\u4e2d\"]}",
      "[\"\x81\x20\",\"\xFF\",\"a\x80\"]",  // bytes that form no character
      WideObject()};
  for (const std::string& text : texts) {
    ExpectSameDocuments(text, false, paths);
    ExpectSameDocuments(text, true, paths);
  }
}

// Values nested at random, with few keys written in several ways (so that members repeat, also
// in wide Objects) and now and then a character that breaks the grammar.
void AppendRandomValue(std::mt19937& random, int depth, std::string& text) {
  static const char* const kKeys[] = {"\"a\"", "a", "' a '", "\"\\u0061\"", "\"b\"", "b", "\"a\\/\"", "\"\xD6\xD0\""};
  static const char* const kScalars[] = {"1", "-0", "1.50", "2e3", "true", "null", "x y", "\"s\\n\"", "'q'", ""};
  static const char* const kNoise[] = {",", ":", "]", "}", "\"", "\\", "[", "{"};
  const unsigned pick = random() % 10;
  if (pick < 2 && depth < 4) {
    text += '[';
    for (unsigned i = 0, n = random() % 5; i < n; ++i) {
      if (i) text += ',';
      AppendRandomValue(random, depth + 1, text);
    }
    text += ']';
  } else if (pick < 5 && depth < 4) {
    text += '{';
    for (unsigned i = 0, n = random() % 14; i < n; ++i) {
      if (i) text += ',';
      text += kKeys[random() % std::size(kKeys)];
      text += ':';
      AppendRandomValue(random, depth + 1, text);
    }
    text += '}';
  } else {
    text += kScalars[random() % std::size(kScalars)];
  }
  if (random() % 40 == 0) text += kNoise[random() % std::size(kNoise)];
}

TEST(ZyCompact, AnswersAsTheRecordsDoOnRandomTexts) {
  std::mt19937 random(20261213);
  const std::vector<std::string> paths = {"", "a", "b", "[0]", "[1]", "[0][0]", "a.b", "[1].a", "a/", "\xD6\xD0"};
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    AppendRandomValue(random, 0, text);
    if (round % 5 == 0) AppendRandomValue(random, 0, text);  // a second top-level value
    ExpectSameDocuments(text, round % 2 == 1, paths);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(ZyCompact, ParseSharedReadsTheCallersText) {
  auto text = std::make_shared<const std::string>(R"({"a":[1,{"b":"c"}]})");
  std::weak_ptr<const std::string> watch = text;
  ZyJson doc;
  ASSERT_EQ(doc.ParseShared(*text, text), 1);
  text.reset();
  ASSERT_FALSE(watch.expired());  // the document keeps the text it reads
  EXPECT_EQ(doc.ToText("a[1]"), R"({"b":"c"})");
  EXPECT_EQ(doc.StringAt("a[1].b"), "c");  // records now: the text is no longer needed
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(doc.ToText(), R"({"a":[1,{"b":"c"}]})");
}

TEST(ZyCompact, AnEditAfterParsingChangesTheRecords) {
  ZyJson doc;
  ASSERT_EQ(doc.Parse(R"({"a":[1,2],"b":"x"})"), 1);
  ZyJson view = doc;
  ASSERT_TRUE(doc.SetIntegerAt("a[0]", 5));
  EXPECT_EQ(view.ToText(), R"({"a":[5,2],"b":"x"})");
  ASSERT_EQ(view.Parse("[true]"), 1);  // a shared root is parsed into records, seen by both
  EXPECT_EQ(doc.ToText(), "[true]");
}

}  // namespace
}  // namespace qoxa::zy
