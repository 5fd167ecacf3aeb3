// Number tokens as the jy engine's script reads them and writes them back in JSON text.
#include <gtest/gtest.h>

#include <string>

#include "scripthost/JyNumberText.h"

namespace qoxa::script {
namespace {

TEST(JyNumberText, TokensAreWrittenAsTheScriptWritesTheirDoubles) {
  // Each pair is a token and its expected JSON text. The token is rounded to the nearest double,
  // so 9007199254740993 becomes 2^53 and 3e-324 becomes the smallest subnormal. Integers below
  // 1e21 are written in full, while larger ones and values below 1e-6 take exponent form. -0 is
  // written as 0, and tokens that overflow to infinity are written as null.
  const std::pair<const char*, const char*> cases[] = {
      {"0", "0"},
      {"-0", "0"},
      {"-0.0e5", "0"},
      {"1.50", "1.5"},
      {"-123456789012345", "-123456789012345"},
      {"9007199254740993", "9007199254740992"},
      {"12345678901234567890", "12345678901234567000"},
      {"1e20", "100000000000000000000"},
      {"123e18", "123000000000000000000"},
      {"1e21", "1e+21"},
      {"1e22", "1e+22"},
      {"0.000001", "0.000001"},
      {"1.25e-6", "0.00000125"},
      {"1e-7", "1e-7"},
      {"-2.5E+3", "-2500"},
      {"1E2", "100"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"5e-324", "5e-324"},
      {"3e-324", "5e-324"},
      {"2e-324", "0"},
      {"2.2250738585072011e-308", "2.225073858507201e-308"},
      {"1.7976931348623157e308", "1.7976931348623157e+308"},
      {"1e400", "null"},
      {"-1e400", "null"},
      {"1e-400", "0"},
      {"-0.0001e-400", "0"},
      {"10000000000000000000e-30", "1e-11"},
      {"0.0000000001e300", "1e+290"},
      {"0.0000000001e330", "null"},
  };
  for (const auto& [token, text] : cases) {
    // The output starts with "[", so the check also shows that AppendScriptNumberToken appends
    // after the existing text rather than replacing it.
    std::string out = "[";
    AppendScriptNumberToken(token, out);
    EXPECT_EQ(out, std::string("[") + text) << token;
  }
}

}  // namespace
}  // namespace qoxa::script
