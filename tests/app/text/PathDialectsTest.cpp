// The text steps of node selection: counting, bracket conversion, index raising, read-only jy paths.
#include <gtest/gtest.h>

#include <string>

#include "app/text/PathDialects.h"
#include "platform/CodePage.h"

namespace qoxa::app {
namespace {

std::string Gb(std::string_view utf8) { return platform::Utf8ToGb18030(utf8); }

TEST(PathDialects, CountOccurrencesIsCaseInsensitiveWithoutOverlaps) {
  struct Case {
    std::string text, part;
    int count;
  } cases[] = {
      {"", "a", 0},
      {"abc", "", 0},
      {"aaa", "aa", 1},  // searching goes on after the found occurrence
      {"aaaa", "aa", 2},
      {"a.b.c", ".", 2},
      {"AbAB", "ab", 2},
      {"['x']['y']", "['", 2},
      // 中 is D6 D0 and 文 is CE C4: "\xD0\xCE" lies across two characters and is not counted.
      {"\xD6\xD0\xCE\xC4", "\xD0\xCE", 0},
      {"\xD6\xD0\xCE\xC4\xD6\xD0", "\xD6\xD0", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(CountOccurrences(c.text, c.part), c.count) << c.text << " / " << c.part;
}

TEST(PathDialects, BracketConversion) {
  struct Case {
    std::string path, converted;
  } cases[] = {
      {"", ""},
      {"a.b[2]", "a.b[2]"},
      {"['数据']", "数据"},
      {"['数据']['名称']", ".数据.名称"},
      {"['数据'][0].x", "数据[0].x"},
      {"a['b c']", "ab c"},
      {"a['b c']['d']", "a.b c.d"},
      {"[0]['x y']", "[0]x y"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertBrackets(Gb(c.path)), Gb(c.converted)) << c.path;
}

TEST(PathDialects, ElementIndexesRaisedOneByOne) {
  struct Case {
    std::string path, raised;
  } cases[] = {
      {"", ""},
      {"a.b", "a.b"},
      {"[0].a", "[1].a"},
      {"a[1]", "a[2]"},
      {"[0].a[0].b[1]", "[1].a[1].b[2]"},
      {"[9][99][1][0]", "[10][100][2][1]"},
      {"[007]", "[8]"},
      {"[99999999999999999999999]", "[100000000000000000000000]"},
      {"数据[3].名称", "数据[4].名称"},
      {"a[x][2]", "a[x][3]"},
  };
  for (const Case& c : cases) EXPECT_EQ(RaiseElementIndexes(Gb(c.path)), Gb(c.raised)) << c.path;
  // Indexes are found at character boundaries: 81 5B is one character whose second byte is "[".
  EXPECT_EQ(RaiseElementIndexes("\x81\x5B"
                                "1][2]"),
            "\x81\x5B"
            "1][3]");
  EXPECT_EQ(RaiseElementIndexes("[[1]]"), "[[2]]");
}

TEST(PathDialects, JyQuotedNamesEscapeWhatEndsOrBreaksAScriptString) {
  struct Case {
    std::string name, quoted;  // UTF-8
  } cases[] = {
      {"b c", "b c"},
      {"it's", "it\\'s"},
      {"a\\b", "a\\\\b"},
      {"two\nlines\r", "two\\nlines\\r"},
      {"x\u2028y\u2029", "x\\u2028y\\u2029"},
      {"'+(function(){for(;;){}})()+'", "\\'+(function(){for(;;){}})()+\\'"},
      // 乗 is 81 5C in GB18030: its second byte is the backslash byte but no backslash.
      {"乗'", "乗\\'"},
      {"名称\"\t", "名称\"\t"},
  };
  for (const Case& c : cases) EXPECT_EQ(JyQuotedName(Gb(c.name)), Gb(c.quoted)) << c.name;
}

// Bytes that form no character: the engine holds U+FFFD for each, and a lead byte copied alone
// would join the next byte of the path (a backslash, a quote) into a character of its own.
TEST(PathDialects, JyQuotedNamesWriteBytesThatFormNoCharacterAsEscapes) {
  struct Case {
    std::string name, quoted;  // GB18030 bytes
  } cases[] = {
      {"\x81']||[6*7]//", "\\ufffd\\']||[6*7]//"},
      {"\x81\"", "\\ufffd\""},
      {"\x81\n\xFE\r", "\\ufffd\\n\\ufffd\\r"},
      {"a\x80\xFF", "a\\ufffd\\ufffd"},
      {"\x81", "\\ufffd"},                       // at the end, before the closing quote
      {"\x81\x30\x81'", "\\ufffd0\\ufffd\\'"},   // the start of a four-byte character
      {"\x84\x31\xA4\x37", "\\ufffd"},           // U+FFFD itself reads the same
      {"\x81\x5C", "\x81\x5C"},                  // 乗 whole
      {"\x81\x30\x81\x30", "\x81\x30\x81\x30"},  // U+0080, a four-byte character, whole
  };
  for (const Case& c : cases) EXPECT_EQ(JyQuotedName(c.name), c.quoted) << c.name;
}

// The tree document keeps \u0000 and lone surrogates as their six characters; where every
// backslash of the name starts such an escape, the jy path writes them as escapes.
TEST(PathDialects, JyQuotedNamesKeepEscapesTheDocumentKept) {
  struct Case {
    std::string name, quoted;
    bool keepsEscapes;
  } cases[] = {
      {"foo\\u0000bar", "foo\\u0000bar", true},
      {"\\ud800'\\udfff", "\\ud800\\'\\udfff", true},
      {"foo\\u0000bar", "foo\\\\u0000bar", false},
      {"\\u00'x", "\\\\u00\\'x", true},  // no escape: four hexadecimal digits are needed
  };
  for (const Case& c : cases) EXPECT_EQ(JyQuotedName(c.name, c.keepsEscapes), c.quoted) << c.name;
}

TEST(PathDialects, ReadOnlyJyPaths) {
  for (const char* path :
       {"", "a", "a.b", "[0]", "[0].a[12].b", "['数据']", "a['b c']", "['x']['y'][3]", "$a._b", "['a\\'']",
        "['\\'+(function(){for(;;){}})()+\\'']", "['a\\\\']", "['乗\\'']", "['x\\u2028']"}) {
    EXPECT_TRUE(IsReadOnlyJyPath(Gb(path))) << path;
  }
  for (const char* path : {"a=1", "['x']=5,da['y']", "a.b()", "[0]++", "a..b", "[x]", "a b", "['a'", "['a\\']",
                           "['a'+f()+'b']", "['x\n']", "['乗']+f()+['']"}) {
    EXPECT_FALSE(IsReadOnlyJyPath(Gb(path))) << path;
  }
}

}  // namespace
}  // namespace qoxa::app
