// Documents from published JSON corpora that format once changed: every value comes back as it
// was, numbers digit for digit.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>

#include "formatengine/JsonCodec.h"

namespace qoxa::format {
namespace {

struct FormatCase {
  const char* source;
  const char* written;  // Format with pretty false, members in key order
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.source; }

class FormatKeepsValues : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatKeepsValues, WrittenBackAsRead) {
  const FormatCase& c = GetParam();
  JsonCodec codec;
  ParseResult result;
  const JsonNode node = codec.ParseToNode(c.source, result);
  ASSERT_TRUE(result.ok) << c.source << ": " << result.message;
  EXPECT_EQ(codec.Format(node, false, false, 0), c.written) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FormatKeepsValues,
    ::testing::Values(
        // Numbers: an exponent without its sign is read; JSON numbers are written as their tokens.
        FormatCase{"[1E22]", "[1e22]"}, FormatCase{"1e5", "1e5"}, FormatCase{"[2.5e3]", "[2.5e3]"},
        FormatCase{R"({"id":505874924095815681,"x":0.1234567890123456})",
                   R"({"x":0.1234567890123456,"id":505874924095815681})"},
        FormatCase{"[1E-2]", "[1e-2]"}, FormatCase{"[5e-324]", "[5e-324]"}, FormatCase{"-0.0", "-0.0"},
        // An empty member name is a name.
        FormatCase{R"({"":0})", R"({"":0})"}, FormatCase{R"({"b":{"":[]},"":1})", R"({"":1,"b":{"":[]}})"},
        // Control characters are escaped.
        FormatCase{"[\"\x12\"]", R"(["\u0012"])"}, FormatCase{R"(["\u001f\u007f"])", "[\"\\u001f\x7f\"]"},
        // Units a text cannot hold come back as their escapes; a written-out backslash stays one.
        FormatCase{R"(["\u0000"])", R"(["\u0000"])"}, FormatCase{R"({"foo\u0000bar":1})", R"({"foo\u0000bar":1})"},
        FormatCase{R"(["\ud800"])", R"(["\ud800"])"}, FormatCase{R"(["\uDC00a\uD83D"])", R"(["\udc00a\ud83d"])"}));

// A backslash the text holds as a character is written escaped, also where it reads like a kept
// escape; a text that mixes both keeps both: the backslash escaped, the unit as its escape (not
// the six characters of its escape, which a reader would take for text).
TEST(FormatKeepsValues, WrittenOutBackslashesStayEscaped) {
  JsonCodec codec;
  for (const auto& [source, written] :
       {std::pair{R"(["\\u0000"])", R"(["\\u0000"])"}, std::pair{R"({"\\ud800":"\u005c"})", R"({"\\ud800":"\\"})"},
        std::pair{R"(["\u0000\\"])", R"(["\u0000\\"])"}}) {
    ParseResult result;
    const JsonNode node = codec.ParseToNode(source, result);
    ASSERT_TRUE(result.ok) << source;
    EXPECT_EQ(codec.Format(node, false, false, 0), written) << source;
  }
}

}  // namespace
}  // namespace qoxa::format
