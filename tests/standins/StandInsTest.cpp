// The support-library stand-ins: strict loading, path walking and the text of the value found.
#include <gtest/gtest.h>

#include <string>

#include "platform/CodePage.h"
#include "platform/WorkProgress.h"
#include "standins/CometJson.h"
#include "standins/E2eeStore.h"

using qoxa::platform::Utf8ToGb18030;
using qoxa::standins::CometJson;
using qoxa::standins::E2eeKeyValueTable;
using qoxa::standins::E2eeList;

namespace {

// Written with blanks everywhere the grammar allows them; 乕 is GB18030 81 5B, whose second
// byte is '[' in the byte text.
const char* const kDoc = R"( {
  "a" : { "b" : [ 10 , [ 20, 21 ] , { "x" : "y" } ] },
  "s" : "q\"\\\/\b\f\n\r\t\u4e2d\ud83d\ude00\u00e9",
  "n" : -1.50e+3, "big": 123456789012345678901234567890, "neg0": -0,
  "t" : true, "f" : false, "z" : null,
  "dup" : 1, "dup" : 2,
  "数据" : { "名称" : "值" },
  "乕" : [ "p" ],
  "\u0061\u0062" : "escaped key",
  "e" : { }, "ea" : [ ],
  "esc" : { "k" : "\u0041\u0001\"\n\/中" },
  "" : "empty name"
} )";

std::string Gb(const char* utf8) { return Utf8ToGb18030(utf8); }

struct PathCase {
  const char* path;  // UTF-8, converted to GB18030 like the caller's text
  const char* text;  // expected, UTF-8
};

const PathCase kCometCases[] = {
    {"a.b[0]", "10"},
    {"a.b[1][1]", "21"},
    {"a.b[2].x", "y"},
    {"a.b[1]", "[20,21]"},
    {"a", R"({"b":[10,[20,21],{"x":"y"}]})"},
    {"a.b[3]", ""},
    {"a.c", ""},
    {"a.b[2].x.y", ""},
    {"a[0]", ""},   // index on an object
    {"a.b.x", ""},  // name on an array
    {"a.b[x]", ""},
    {"a.b[", ""},
    {"a.b[1", ""},
    {"a.b[-1]", ""},
    {"a.b[0]junk", ""},
    {"a.b[99999999999999999999999]", ""},
    {"s", "q\"\\/\b\f\n\r\t中\xF0\x9F\x98\x80\xC3\xA9"},
    {"n", "-1.50e+3"},
    {"big", "123456789012345678901234567890"},
    {"neg0", "-0"},
    {"t", "true"},
    {"f", "false"},
    {"z", "null"},
    {"dup", "1"},
    {"数据.名称", "值"},
    {".数据.名称", "值"},  // the empty segment in front is passed over
    {"乕", R"(["p"])"},
    {"乕[0]", "p"},
    {"ab", "escaped key"},
    {"e", "{}"},
    {"ea", "[]"},
    {"esc", "{\"k\":\"A\\u0001\\\"\\n/中\"}"},
    {"missing", ""},
};

TEST(CometJson, AnswersPathsWithZeroBasedIndexes) {
  CometJson doc;
  ASSERT_TRUE(doc.Parse(Gb(kDoc)));
  for (const auto& c : kCometCases) {
    EXPECT_EQ(doc.Query(Gb(c.path)).TextValue(), Gb(c.text)) << c.path;
  }
}

TEST(CometJson, EmptyPathIsTheWholeDocumentInCompactForm) {
  CometJson doc;
  ASSERT_TRUE(doc.Parse(" [ 1 , \"a b\" , { \"k\" : [ ] } , 2.50 ]\r\n"));
  EXPECT_EQ(doc.Query("").TextValue(), R"([1,"a b",{"k":[]},2.50])");
  EXPECT_EQ(doc.TextValue(), R"([1,"a b",{"k":[]},2.50])");
  EXPECT_EQ(doc.Query("[2].k").TextValue(), "[]");
  EXPECT_EQ(doc.Query("[3]").TextValue(), "2.50");
  EXPECT_EQ(doc.Query("[4]").TextValue(), "");
}

// A container's text carries every character as GB18030, whatever its length in UTF-8 and
// whether it was written raw or escaped: pairs joined, a lone half as U+FFFD. À takes two bytes
// in UTF-8 and four in GB18030, so the long array's text outgrows the room first made for it.
TEST(CometJson, ContainerTextKeepsEveryCharacter) {
  const struct {
    const char* json;
    const char* text;
  } cases[] = {
      {R"(["A é 中 😀", "\u00e9\u4e2d\ud83d\ude00", "\ud83d", "x\udc00y", {"名":"\u0000"}])",
       R"(["A é 中 😀","é中😀","�","x�y",{"名":"\u0000"}])"},
      {R"({"é\u00e9":[true,  null ,-0.5e1]})", R"({"éé":[true,null,-0.5e1]})"},
  };
  for (const auto& c : cases) {
    CometJson doc;
    ASSERT_TRUE(doc.Parse(Gb(c.json))) << c.json;
    EXPECT_EQ(doc.TextValue(), Gb(c.text)) << c.json;
  }
  std::string wide = "[";
  for (int i = 0; i < 40000; ++i) wide += "\"ÀÀÀé中😀\",";
  wide += "0]";
  CometJson doc;
  ASSERT_TRUE(doc.Parse(Gb(wide.c_str())));
  EXPECT_EQ(doc.TextValue(), Gb(wide.c_str()));
}

// The text in pieces of every size from one byte: joined, the pieces are TextValue / Text, for
// containers with escapes, characters of every width and blanks, for strings, scalars and nothing.
TEST(CometJson, JoinedTextPiecesAreTheWholeText) {
  CometJson doc;
  ASSERT_TRUE(doc.Parse(Gb(kDoc)));
  E2eeKeyValueTable table;
  ASSERT_TRUE(table.LoadJson(Gb(kDoc), false, false));
  for (const char* path : {"", "a", "a.b", "a.b[1]", "s", "n", "数据", "esc", "e", "nothing"}) {
    const std::string gbPath = Gb(path);
    const CometJson value = doc.Query(gbPath);
    const std::string whole = value.TextValue();
    const std::string e2eeWhole = table.Text(gbPath);
    for (size_t bytes = 1; bytes <= whole.size() + 1; ++bytes) {
      std::string joined;
      const qoxa::standins::TextPieces pieces = value.TextValuePieces();
      while (pieces(joined, bytes)) {
      }
      EXPECT_EQ(joined, whole) << path << " in pieces of " << bytes;
      std::string e2eeJoined;
      const qoxa::standins::TextPieces e2eePieces = table.TextInPieces(gbPath);
      while (e2eePieces(e2eeJoined, bytes)) {
      }
      EXPECT_EQ(e2eeJoined, e2eeWhole) << path << " in pieces of " << bytes;
    }
  }
}

TEST(CometJson, QueriesChainAndEmptyValuesStayEmpty) {
  CometJson doc;
  ASSERT_TRUE(doc.Parse(R"({"a":{"b":[1,{"c":"d"}]},"z":null})"));
  const CometJson a = doc.Query("a");
  EXPECT_EQ(a.Query("b[1].c").TextValue(), "d");
  EXPECT_EQ(a.Query("").TextValue(), R"({"b":[1,{"c":"d"}]})");
  const CometJson missing = doc.Query("nope");
  EXPECT_TRUE(missing.IsEmpty());
  EXPECT_EQ(missing.TextValue(), "");
  EXPECT_EQ(missing.Query("").TextValue(), "");
  // A JSON null is a value; only a step that finds nothing gives the empty value.
  EXPECT_FALSE(doc.Query("z").IsEmpty());
  EXPECT_EQ(doc.Query("z").TextValue(), "null");
}

TEST(CometJson, ScalarDocuments) {
  struct Case {
    const char* text;
    const char* value;
  };
  const Case cases[] = {
      {" 12.0 ", "12.0"}, {"\"s\\u0020t\"", "s t"}, {"null", "null"}, {"-0", "-0"}, {"1E+2", "1E+2"},
  };
  for (const auto& c : cases) {
    CometJson doc;
    ASSERT_TRUE(doc.Parse(c.text)) << c.text;
    EXPECT_EQ(doc.Query("").TextValue(), c.value) << c.text;
    EXPECT_EQ(doc.Query("a").TextValue(), "") << c.text;
    EXPECT_EQ(doc.Query("[0]").TextValue(), "") << c.text;
  }
}

TEST(CometJson, RejectsWhatIsNotOneStrictJsonValue) {
  const char* const rejected[] = {
      "",        " ",  "{a:1}", "[1,]", "{\"a\":1,}", "01",        "'x'",        "[1] [2]", "NaN",       "{\"a\":1",
      "\"\\x\"", "1.", ".5",    "+1",   "[1]x",       "// c\n[1]", "[\"a\tb\"]", "True",    "{\"a\" 1}",
  };
  for (const char* text : rejected) {
    CometJson doc;
    EXPECT_FALSE(doc.Parse(text)) << text;
    EXPECT_EQ(doc.Query("").TextValue(), "") << text;
  }
  CometJson doc;
  ASSERT_TRUE(doc.Parse("[1]"));
  EXPECT_FALSE(doc.Parse("[1"));  // a failed parse drops the previous document
  EXPECT_EQ(doc.Query("[0]").TextValue(), "");
}

TEST(CometJson, SurvivesDeepNesting) {
  const size_t depth = 100000;
  const std::string text = std::string(depth, '[') + std::string(depth, ']');
  CometJson doc;
  ASSERT_TRUE(doc.Parse(text));
  EXPECT_EQ(doc.TextValue(), text);
  std::string path;
  for (size_t i = 1; i < depth; ++i) path += "[0]";
  EXPECT_EQ(doc.Query(path).TextValue(), "[]");
  EXPECT_EQ(doc.Query(path + "[0]").TextValue(), "");
}

const PathCase kTableCases[] = {
    {"//a[2]", "6"},
    {"//a[1]", "5"},
    {"a[1]", "5"},
    {"//a[0]", ""},  // indexes count from 1
    {"//a[3]", ""},
    {"a", "[5,6]"},
    {"//b.c", "x"},
    {"b.c", "x"},
    {"//", R"({"a":[5,6],"b":{"c":"x","m":[[1,2],[3,4]]},"数据":{"名称":1.0}})"},
    {"", R"({"a":[5,6],"b":{"c":"x","m":[[1,2],[3,4]]},"数据":{"名称":1.0}})"},
    {"//b.m[2][1]", "3"},
    {"//.数据.名称", "1.0"},
    {"////a", ""},  // only one leading "//" is taken off
};

TEST(E2eeKeyValueTable, AnswersPathsWithOneBasedIndexes) {
  E2eeKeyValueTable table;
  ASSERT_TRUE(table.LoadJson(Gb(R"({"a":[5,6],"b":{"c":"x","m":[[1,2],[3,4]]},"数据":{"名称":1.0}})"), true, true));
  for (const auto& c : kTableCases) EXPECT_EQ(table.Text(Gb(c.path)), Gb(c.text)) << c.path;
}

TEST(E2eeList, AnswersPathsWithOneBasedIndexes) {
  E2eeList list;
  ASSERT_TRUE(list.LoadJson(R"([{"a":1},[true,"s"]])", true, true));
  EXPECT_EQ(list.Text("[1].a"), "1");
  EXPECT_EQ(list.Text("//[1].a"), "1");
  EXPECT_EQ(list.Text("[0].a"), "");
  EXPECT_EQ(list.Text("[2][2]"), "s");
  EXPECT_EQ(list.Text("[2]"), "[true,\"s\"]");
  EXPECT_EQ(list.Text("[3]"), "");
}

// A name holding U+0000 or a surrogate half without its partner is found as the tree's paths
// write it, with those escapes as the six characters (digits in lower case), and as decoded.
TEST(StandIns, NamesWithUnitsATextCannotHoldAreFoundWithTheirEscapes) {
  const char* const doc = R"({"foo\u0000bar":1,"\uD800x":2,"\udfff\u0041":3,"\ud83d\ude00":4,"\ufffd":5,"a\\u0000":6})";
  CometJson hx;
  ASSERT_TRUE(hx.Parse(doc));
  E2eeKeyValueTable table;
  ASSERT_TRUE(table.LoadJson(doc, true, true));
  const struct {
    std::string path, text;
  } cases[] = {
      {"foo\\u0000bar", "1"}, {std::string("foo\0bar", 7), "1"},
      {"\\ud800x", "2"},      {"\\udfffA", "3"},
      {Gb("😀"), "4"},         {"\\ufffd", ""},  // U+FFFD itself is no kept escape
      {Gb("\uFFFD"), "5"},    {"a\\u0000", "6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hx.Query(c.path).TextValue(), c.text) << c.path;
    EXPECT_EQ(table.Text(c.path), c.text) << c.path;
  }
}

// The document reads the GB18030 text where it is: a character whose second byte looks like a
// backslash (81 5C) right before a closing quote ends no escape, names holding such characters or
// bytes that start no character are found by their decoded characters, and a byte that starts no
// character is written as U+FFFD. A shared text is read in place, held by the owner it came with.
TEST(StandIns, ReadsTheGb18030TextInPlace) {
  auto text = std::make_shared<const std::string>(
      "{\"\x81\x5C\":\"a\x81\x5C\",\"k\x81\x5C\\\"\":[1,\"\\\\\x81\x5C\"],\"\x80\":\"\xFF\",\"\x81\x5B\":2}");
  const std::string replacement = Gb("\uFFFD");
  const struct {
    std::string hxPath, e2eePath, text;  // e2ee counts indexes from 1
  } cases[] = {
      {"\x81\x5C", "\x81\x5C", "a\x81\x5C"},
      {"k\x81\x5C\"", "k\x81\x5C\"", "[1,\"\\\\\x81\x5C\"]"},
      {"k\x81\x5C\"[1]", "//k\x81\x5C\"[2]", "\\\x81\x5C"},
      {"\x80", "\x80", replacement},
      {replacement, replacement, replacement},
      {"\x81\x5B", "\x81\x5B", "2"},
      {"\x81\x5D", "\x81\x5D", ""},
  };
  CometJson hx;
  E2eeKeyValueTable table;
  {
    const std::string_view view = *text;
    ASSERT_TRUE(hx.ParseShared(view, text));
    ASSERT_TRUE(table.LoadJsonShared(view, std::move(text)));
  }
  for (const auto& c : cases) {
    EXPECT_EQ(hx.Query(c.hxPath).TextValue(), c.text) << c.hxPath;
    EXPECT_EQ(table.Text(c.e2eePath), c.text) << c.e2eePath;
  }
  EXPECT_EQ(hx.TextValue(), "{\"\x81\x5C\":\"a\x81\x5C\",\"k\x81\x5C\\\"\":[1,\"\\\\\x81\x5C\"],\"" + replacement + "\":\"" +
                                replacement + "\",\"\x81\x5B\":2}");
}

// A name right after an index, without a dot, is a member of the element: the path the bracket
// conversion gives for a name holding spaces reads as in the zy dialect.
TEST(StandIns, NameDirectlyAfterAnIndex) {
  const char* const doc = R"([1,{"object with 1 member":["a"],"b":{"c":[2,{"d":3}]}}])";
  struct Case {
    const char* cometPath;  // 0-based indexes
    const char* listPath;   // 1-based indexes
    const char* text;
  } cases[] = {
      {"[1]object with 1 member", "[2]object with 1 member", R"(["a"])"},
      {"[1]object with 1 member[0]", "[2]object with 1 member[1]", "a"},
      {"[1]b.c[1]d", "//[2]b.c[2]d", "3"},
      {"[1]b[0]", "[2]b[1]", ""},  // an index on an object
      {"[0]x", "[1]x", ""},        // a name on a number
      {"[1]missing", "[2]missing", ""},
  };
  CometJson comet;
  E2eeList list;
  ASSERT_TRUE(comet.Parse(doc));
  ASSERT_TRUE(list.LoadJson(doc, true, true));
  for (const auto& c : cases) {
    EXPECT_EQ(comet.Query(c.cometPath).TextValue(), c.text) << c.cometPath;
    EXPECT_EQ(list.Text(c.listPath), c.text) << c.listPath;
  }
}

TEST(E2eeStore, LoadsOnlyItsOwnKindOfTopLevelValue) {
  struct Case {
    const char* text;
    bool list;
    bool table;
  };
  const Case cases[] = {
      {"[1]", true, false},   {"{\"a\":1}", false, true}, {" \r\n[1] ", true, false},
      {" {} ", false, true},  {"1", false, false},        {"\"[\"", false, false},
      {"[1,]", false, false}, {"{\"a\":}", false, false}, {"", false, false},
  };
  for (const auto& c : cases) {
    E2eeList list;
    E2eeKeyValueTable table;
    EXPECT_EQ(list.LoadJson(c.text, true, true), c.list) << c.text;
    EXPECT_EQ(table.LoadJson(c.text, true, true), c.table) << c.text;
    if (!c.list) {
      EXPECT_EQ(list.Text(""), "") << c.text;
    }
  }
  E2eeKeyValueTable table;
  ASSERT_TRUE(table.LoadJson("{\"a\":1}", true, true));
  EXPECT_FALSE(table.LoadJson("[1]", true, true));  // a failed load drops the previous document
  EXPECT_EQ(table.Text("a"), "");
}

// A load the user cancelled (long work's step) fails and holds nothing, for both stand-ins; the
// same load without the cancel succeeds.
TEST(StandIns, ACancelledLoadHoldsNothing) {
  qoxa::platform::WorkProgress progress;
  const qoxa::platform::ProgressStep step(&progress, 0, 1);
  CometJson hx;
  E2eeKeyValueTable table;
  ASSERT_TRUE(hx.Parse(kDoc, &step));
  ASSERT_TRUE(table.LoadJson(kDoc, true, true, &step));
  progress.RequestCancel();
  EXPECT_FALSE(hx.Parse(kDoc, &step));
  EXPECT_TRUE(hx.IsEmpty());
  EXPECT_FALSE(table.LoadJson(kDoc, true, true, &step));
  EXPECT_EQ(table.Text("t"), "");
}

}  // namespace

namespace {

// Numbers beyond 64 bits and unpaired surrogate escapes are grammatical JSON: they load, the
// number keeps its token and the lone surrogate reads as U+FFFD.
TEST(CometJson, AcceptsGrammaticalJsonBeyondNumberAndSurrogateLimits) {
  CometJson doc;
  ASSERT_TRUE(doc.Parse(R"({"id":123456789012345678901234567890,"x":[1e400,-1E-400],"s":"a\ud800b\udc00"})"));
  EXPECT_EQ(doc.Query("id").TextValue(), "123456789012345678901234567890");
  EXPECT_EQ(doc.Query("x").TextValue(), "[1e400,-1E-400]");
  EXPECT_EQ(doc.Query("s").TextValue(), Gb("a\xEF\xBF\xBD"
                                           "b\xEF\xBF\xBD"));
  // The grammar check that takes over for those texts is as strict as simdjson otherwise.
  const char* const rejected[] = {
      "[1e400,]",         "[1e400 2]",    "{\"a\":1e400,}", "[1e400",        "[01e400]",         "[1e400,\"\\x\"]",
      "[\"\\ud800\",1.]", "[\"\\ud80\"]", "[1e400]]",       "{\"a\" 1e400}", "[1e400,\"a\tb\"]", "[1e400,tru]",
  };
  for (const char* text : rejected) EXPECT_FALSE(doc.Parse(text)) << text;
  const std::string deep = std::string(100000, '[') + "1e400" + std::string(100000, ']');
  EXPECT_TRUE(doc.Parse(deep));
}

}  // namespace
