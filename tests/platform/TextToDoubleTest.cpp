/*
 * Checks that TextToDouble reads the longest number prefix of a text as atof does in the "C"
 * locale, and that a process locale with a decimal comma leaves the decimal point as '.'. The
 * cases are compared bit for bit, so signed zeros, rounding at the ends of the double range and
 * overflow to infinity all count. NaN results are only checked with isnan, since their bits need
 * not match. The locale test switches to a comma locale when one is installed, reads, and restores
 * the saved locale before it may skip.
 */
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "platform/TextToDouble.h"

using qoxa::platform::TextToDouble;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Every case is what atof gives in the "C" locale; compared bit for bit, so the sign of a zero counts.
TEST(TextToDouble, ReadsTheLongestNumberPrefixAsAtofDoesInTheCLocale) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"0", 0.0},
      {"-0", -0.0},
      {"12", 12.0},
      {"  \t\n+1.5e3", 1500.0},
      {"-2.25E-2", -0.0225},
      {"007", 7.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"3.25abc", 3.25},
      {"1-2", 1.0},
      {"0.1", 0.1},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"4.9e-324", 4.9406564584124654e-324},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1.7976931348623159e308", kInf},
      {"1000e-400", 0.0},
      {"-1e-400", -0.0},
      {"0.000000000001e-330", 0.0},
      {"0x1A", 26.0},
      {"-0x1.8p1", -3.0},
      {"0x", 0.0},
      {"0xg", 0.0},
      {"inf", kInf},
      {"-Infinity", -kInf},
      {"", 0.0},
      {"   ", 0.0},
      {"abc", 0.0},
      {"+-1", 0.0},
      {"-", 0.0},
      {"-abc", 0.0},
      {"-+1", 0.0},
      {"-0x", -0.0},
      {".", 0.0},
      {"e5", 0.0},
  };
  for (const auto& c : cases) {
    // bit_cast tells -0.0 from 0.0, which == would take as equal; on a mismatch the message shows
    // the text and what was read.
    EXPECT_EQ(std::bit_cast<uint64_t>(TextToDouble(c.text)), std::bit_cast<uint64_t>(c.value))
        << c.text << " gave " << TextToDouble(c.text);
  }
  EXPECT_TRUE(std::isnan(TextToDouble("nan")));
  EXPECT_TRUE(std::isnan(TextToDouble("-NaN(1)")));
}

// A locale with a decimal comma (the window's toolkit may set the user's) changes nothing.
TEST(TextToDouble, TheProcessLocaleDoesNotChangeTheDecimalPoint) {
  // The name is copied into a std::string because the pointer setlocale returns may be overwritten
  // by the next setlocale call.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const bool commaLocale =
      std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr || std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
  EXPECT_EQ(TextToDouble("1.5"), 1.5);
  // Reading 1.0 means the comma ended the number, so a comma locale's decimal separator was not
  // used.
  EXPECT_EQ(TextToDouble("1,5"), 1.0);
  std::setlocale(LC_ALL, before.c_str());
  if (!commaLocale) GTEST_SKIP() << "no locale with a decimal comma is installed";
}

}  // namespace
