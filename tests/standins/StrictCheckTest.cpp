// The one-pass strictness check over GB18030 bytes answers exactly what a strict parse answers,
// on the hard edges of the grammar and of the byte text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/CodePage.h"
#include "standins/CometJson.h"
#include "tests/support/CaseText.h"

namespace {

using qoxa::standins::CometJson;

struct StrictCase {
  std::string text;  // GB18030 bytes
  bool strict;
};

void PrintTo(const StrictCase& c, std::ostream* os) {
  qoxa::testing::PrintCaseText(c.text, os);
  *os << (c.strict ? " -> strict" : " -> not strict");
}

StrictCase Utf8(const char* utf8, bool strict) { return {qoxa::platform::Utf8ToGb18030(utf8), strict}; }
StrictCase Bytes(std::string bytes, bool strict) { return {std::move(bytes), strict}; }

class StrictCheck : public ::testing::TestWithParam<StrictCase> {};

TEST_P(StrictCheck, AnswersAsTheStrictParse) {
  const StrictCase& c = GetParam();
  EXPECT_EQ(CometJson::IsStrictJson(c.text), c.strict);
  EXPECT_EQ(CometJson().Parse(c.text), c.strict);
  EXPECT_EQ(CometJson::NotStrictAt(c.text).has_value(), !c.strict);
}

// Where a text stops being strict JSON: on the first byte that is not, or at the end of a text
// that ends too soon.
TEST(StrictCheckPlace, OnTheFirstByteThatIsNotStrictJson) {
  const struct {
    const char* text;
    size_t place;
  } cases[] = {
      {"[1,/*c*/2]", 3}, {"{\"a\" 1}", 5}, {"[1 2]", 3}, {"[1,2] x", 6}, {"{\"a\":1,}", 7},
      {"[\"a\tb\"]", 3}, {"[1,2", 4},      {"", 0},      {"[1}", 2},     {"tru", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CometJson::NotStrictAt(c.text), c.place) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Values, StrictCheck,
    ::testing::Values(Utf8(R"( {"a" : [1, -0.5e+3, 0, -0, 1E5, 2e-7, true, false, null, {}, []], "":""} )", true),
                      Utf8("0", true), Utf8("\"\"", true), Utf8("\r\n\t 7 \r\n\t", true),
                      Utf8("{\"a\":1,\"a\":2}", true), Utf8("", false), Utf8(" ", false), Utf8("[1] [2]", false),
                      Utf8("[1]x", false), Utf8("{a:1}", false), Utf8("{\"a\" 1}", false), Utf8("{\"a\":1,}", false),
                      Utf8("[1,]", false), Utf8("[1", false), Utf8("{\"a\":1", false), Utf8("True", false),
                      Utf8("nul", false), Utf8("'x'", false), Utf8("// c\n[1]", false), Utf8("[\"a\"]]", false)));

INSTANTIATE_TEST_SUITE_P(Numbers, StrictCheck,
                         ::testing::Values(Utf8("123456789012345678901234567890", true),
                                           Utf8("[1e400,-1E-400,1e+0]", true),
                                           Utf8("-123456789012345678901234567890.5e-999", true), Utf8("01", false),
                                           Utf8("1.", false), Utf8(".5", false), Utf8("+1", false), Utf8("-", false),
                                           Utf8("1e", false), Utf8("1e+", false), Utf8("[-01]", false),
                                           Utf8("[1.e5]", false), Utf8("NaN", false), Utf8("[1true]", false),
                                           Utf8("[01e400]", false), Utf8("0x10", false)));

INSTANTIATE_TEST_SUITE_P(Strings, StrictCheck,
                         ::testing::Values(Utf8(R"("q\"\\\/\b\f\n\r\t\u4e2d\uD83D\uDE00")", true),
                                           Utf8(R"(["\ud800","\udc00\ud800"])", true), Utf8("\"中文 😀 é\"", true),
                                           Utf8(R"("\x")", false), Utf8(R"("\u12")", false), Utf8(R"("\u12g4")", false),
                                           Utf8(R"("\U0041")", false), Utf8("\"abc", false), Utf8("\"a\\", false),
                                           Utf8("[\"a\tb\"]", false), Bytes(std::string("\"\x01\"", 3), false),
                                           Bytes(std::string("\"\0\"", 3), false), Utf8("\"\x7F\"", true)));

// Bytes of the text that are not ASCII: multi-byte characters whose trailing byte looks like a
// quote, backslash or bracket belong to the character; bytes that start no character read as one
// replacement character each; no character stands outside a string.
INSTANTIATE_TEST_SUITE_P(
    ByteText, StrictCheck,
    ::testing::Values(Bytes("[\"\x81\x5C\"]", true),            // 乗-like 81 5C: its second byte is a backslash
                      Bytes("{\"\x81\x5B\":\x81\x5B}", false),  // 81 5B ("乕") outside a string
                      Bytes("[\"\x81\"]", true), Bytes("[\"\xFF\"]", true), Bytes("[\"\x80\"]", true),
                      Bytes("[\"\x81\x30\x81\"]", true),                     // a four-byte character cut short
                      Bytes("[\"\x90\x30\x81\x30\"]", true),                 // U+10000
                      Bytes("[\"\xE3\x32\x9A\x35\"]", true),                 // U+10FFFF
                      Bytes("[1]\x80", false), Bytes("\xA1\xA1[1]", false),  // an ideographic space
                      Bytes("\x84\x31\x95\x33[1]", false),                   // a byte-order mark
                      Bytes(std::string("[1]\0", 4), false)));

std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

INSTANTIATE_TEST_SUITE_P(DeepNesting, StrictCheck,
                         ::testing::Values(Bytes(Repeat("[", 200000) + Repeat("]", 200000), true),
                                           Bytes(Repeat("{\"a\":", 200000) + "1e400" + Repeat("}", 200000), true),
                                           Bytes(Repeat("[", 200000) + Repeat("]", 199999), false),
                                           Bytes(Repeat("[", 200000) + "}" + Repeat("]", 199999), false)));

}  // namespace
