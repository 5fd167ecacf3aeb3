// Values of published JSON documents that the reader once lost or changed: numbers whose
// exponent has no sign, and \u escapes of units a text cannot hold (U+0000, lone surrogates).
#include <gtest/gtest.h>

#include <ostream>

#include "TreeTestSupport.h"

namespace qoxa::tree::testing {
namespace {

struct KeptCase {
  const char* text;
  const char* rendered;  // the document afterwards, as Render gives it
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.text; }

class KeptValues : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptValues, EveryValueIsRead) {
  const KeptCase& c = GetParam();
  JsonDoc doc;
  std::string message;
  ASSERT_TRUE(doc.ParseText(c.text, false, &message)) << c.text << ": " << Utf8(message);
  EXPECT_EQ(Render(doc), c.rendered) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, KeptValues,
                         ::testing::Values(KeptCase{"[1E22]", "[1e22]"}, KeptCase{"1e5", "1e5"},
                                           KeptCase{"[2.5e3]", "[2.5e3]"}, KeptCase{R"(["\u0000"])", R"(["\u0000"])"},
                                           KeptCase{R"({"foo\u0000bar":1})", R"({foo\u0000bar:1})"},
                                           KeptCase{R"(["\ud800"])", R"(["\ud800"])"},
                                           KeptCase{R"(["\uDC00\uD800x"])", R"(["\udc00\ud800x"])"},
                                           // A backslash beside a kept escape stays escaped.
                                           KeptCase{R"(["a\\b\u0000"])", R"(["a\\b\u0000"])"},
                                           KeptCase{R"(["\u005c\udc00\n"])", "[\"\\\\\\udc00\n\"]"},
                                           KeptCase{R"({"\\\ud800":1})", R"({\\\ud800:1})"}));

// A name holding U+0000 is a member of its own: it is not the name without it.
TEST(KeptValues, NameWithZeroUnitKeepsItsOwnPath) {
  JsonDoc doc;
  ASSERT_TRUE(doc.ParseText(R"({"foo\u0000bar":1,"foobar":2})"));
  EXPECT_EQ(doc.ValueText({}, doc.MemberByName({}, 0, R"(foo\u0000bar)")), "1");
  EXPECT_EQ(doc.ValueText({}, doc.MemberByName({}, 0, "foobar")), "2");
  EXPECT_EQ(doc.FindFromRoot(R"(['foo\u0000bar'])"), 2);
}

// A writer needs to know which backslashes of a text start a kept escape: the string's aux, and
// NameKeepsEscapes for a name, say so when every backslash in the text does.
TEST(KeptValues, TextsThatHoldOnlyKeptEscapesAreMarked) {
  struct Case {
    const char* literal;
    bool marked;
  } cases[] = {
      {R"("\u0000")", true},       {R"("a\ud800b\u0000")", true}, {R"("\\u0000")", false},      {R"("\u0000\\")", true},
      {R"("\u005cu0000")", false}, {R"("\u0041")", false},        {R"("\ud83d\ude00")", false},
  };
  for (const Case& c : cases) {
    JsonDoc doc;
    const std::string text = std::string("{") + c.literal + ":" + c.literal + "}";
    ASSERT_TRUE(doc.ParseText(text)) << text;
    EXPECT_EQ(doc.Value(2)->aux == kStringKeepsEscapes, c.marked) << c.literal;
    std::vector<std::string> names;
    ASSERT_EQ(doc.MemberNames({}, 0, names), 1);
    EXPECT_EQ(doc.NameKeepsEscapes(names[0]), c.marked) << c.literal;
  }
  // Undecoded, escapes are the units' bytes and none is kept.
  JsonDoc undecoded;
  ASSERT_TRUE(undecoded.ParseBytes(R"(["\u0000"])", false, nullptr, false));
  EXPECT_EQ(undecoded.Value(2)->aux, 0);
}

}  // namespace
}  // namespace qoxa::tree::testing
