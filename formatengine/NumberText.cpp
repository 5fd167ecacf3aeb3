/*
 * Converts numbers to and from text without depending on the process locale. Reading goes through
 * the platform converter, and writing goes through std::to_chars, which ignores the locale.
 * IsJsonNumber checks strict JSON syntax, and TruncateToLong clamps a value before converting it.
 * The Append functions extend the caller's string, and the Text functions wrap them to return a
 * new one.
 */
#include "formatengine/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/TextToDouble.h"

namespace qoxa::format {

double TextToDouble(const std::string& text) { return platform::TextToDouble(text); }

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Moves `at` past a run of digits; false when there is none.
bool SkipDigits(std::string_view text, size_t& at) {
  const size_t start = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at > start;
}

}  // namespace

bool IsJsonNumber(std::string_view text) {
  size_t at = 0;
  if (at < text.size() && text[at] == '-') ++at;
  // A leading zero stands alone as the integer part: for "007" the scan stops after the first 0,
  // and the final size check fails.
  if (at < text.size() && text[at] == '0') {
    ++at;
  } else if (!SkipDigits(text, at)) {
    return false;
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (!SkipDigits(text, at)) return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!SkipDigits(text, at)) return false;
  }
  return at == text.size();
}

int64_t TruncateToLong(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable but INT64_MAX is not, so testing >= 2^63 catches every value
  // that would overflow the cast.
  if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (value < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

void AppendLong(std::string& out, int64_t value) {
  // 24 bytes hold the longest output, -9223372036854775808, which is 20 characters.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::string LongText(int64_t value) {
  std::string out;
  AppendLong(out, value);
  return out;
}

void AppendDouble(std::string& out, double value) {
  // to_chars with a precision formats "as if by printf in the C locale", without the locale.
  char buffer[40];
  // At precision 13 in general format, 0.1 gives "0.1" and 1e20 gives "1e+20".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
  out.append(buffer, result.ptr);
}

void AppendJsonDouble(std::string& out, double value) {
  if (std::isfinite(value)) {
    AppendDouble(out, value);
  } else if (std::isnan(value)) {
    out += "null";
  } else {
    out += value > 0 ? "1e999" : "-1e999";
  }
}

std::string DoubleText(double value) {
  std::string out;
  AppendDouble(out, value);
  return out;
}

}  // namespace qoxa::format
