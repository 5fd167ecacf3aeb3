// A value handed out in parts: the parts joined (or the text sent afresh) are the JSON text the
// engine writes at once, byte for byte, and only containers of a document read as JSON come in
// parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "scripthost/worker/JyJson.h"
#include "tests/support/CaseText.h"

namespace qoxa::script {
namespace {

using platform::Utf8ToGb18030;

struct PartsCase {
  const char* what;
  std::string text;  // UTF-8
  const char* path;
  bool inParts;
  bool afresh = false;  // the engine refuses to write what the walk began: the empty text replaces it
};

void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.what; }

std::string Nested(int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

// 3.5 million characters of "😀" elements: with every part a megabyte of characters, the third
// later part would end between the two halves of a surrogate pair.
std::string EmojiArray() {
  std::string text = "[";
  for (int i = 0; i < 700000; ++i) text += i == 0 ? "\"😀\"" : ",\"😀\"";
  return text + "]";
}

class JyJsonParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(JyJsonParts, JoinedAreTheTextWrittenAtOnce) {
  const PartsCase& c = GetParam();
  JyJson jy;
  ASSERT_TRUE(jy.Parse(Utf8ToGb18030(c.text)));
  const std::string path = Utf8ToGb18030(c.path);
  const std::string whole = jy.GetJson(path);
  std::vector<std::string> parts;
  JyJson::JsonParts end = jy.GetJsonInParts(path, 8, [&](std::string_view part) {
    parts.emplace_back(part);
    return true;
  });
  EXPECT_EQ(end.afresh, c.afresh);
  std::string joined;
  for (const std::string& part : parts) joined += part;
  joined = end.afresh ? end.rest : joined + end.rest;
  EXPECT_EQ(joined, whole);
  EXPECT_EQ(!parts.empty(), c.inParts);
  if (c.text.size() > (size_t{1} << 20)) {
    EXPECT_GE(parts.size(), 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JyJsonParts,
    ::testing::Values(
        PartsCase{"names that are indices come first", R"({"b":1,"2":[1,2],"a":{"10":1,"1":2,"x":3},"0":"z"})", "",
                  true},
        PartsCase{"numbers as the script writes them",
                  "[1.0,1e21,1E-7,-0,123456789012345678901234,0.1,2.5e-8,1e300,-1.5E+3]", "", true},
        PartsCase{"escapes, Chinese text, emoji and lone surrogates",
                  R"({"中文":["\u0000\u001f","\ud800x","😀","\u2028\u00ad\u0085","\"\\\/\t"]})", "", true},
        PartsCase{"empty containers and repeated names", R"({"a":{},"b":[],"c":[[],{}],"a":[{"a":1}]})", "", true},
        PartsCase{"a value inside the document", R"({"x":{"y":[1,2,3,{"z":"长"}]}})", "x", true},
        PartsCase{"a short container is one part", "[1]", "", false},
        PartsCase{"a string at the root", R"({"s":"0123456789abcdef"})", "s", false},
        PartsCase{"a path that finds nothing", "[1,2,3,4,5,6,7,8,9]", "nothing", false},
        PartsCase{"a text read as a script, not as JSON", "{a:[1,2,3,4,5,6,7,8,9], b:'x'}", "", false},
        PartsCase{"nesting the walk follows", Nested(400), "", true},
        PartsCase{"nesting deeper than the engine writes", Nested(100000), "", true, true},
        PartsCase{"more than a megabyte, in parts split beside surrogate pairs", EmojiArray(), "", true}));

TEST(JyJsonParts, AfterAWriteTheValueComesWhole) {
  JyJson jy;
  ASSERT_TRUE(jy.Parse("[1,2,3,4,5,6,7,8,9]"));
  ASSERT_TRUE(jy.SetJson("[0]", "{get a(){return 1}}"));
  int parts = 0;
  const JyJson::JsonParts end = jy.GetJsonInParts("", 4, [&](std::string_view) { return ++parts, true; });
  EXPECT_EQ(parts, 0);
  EXPECT_EQ(end.rest, "[{\"a\":1},2,3,4,5,6,7,8,9]");
}

}  // namespace
}  // namespace qoxa::script
