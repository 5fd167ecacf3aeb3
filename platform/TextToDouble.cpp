#include "platform/TextToDouble.h"

#include <charconv>
#include <limits>

#include "platform/HexDigit.h"

namespace qoxa::platform {
namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigitOf(char c, bool hex) {
  return hex ? HexDigitValue(static_cast<unsigned char>(c)) >= 0 : c >= '0' && c <= '9';
}

// The sign of the number's order of magnitude, for a text std::from_chars found out of range:
// true when it is too big, false when it is too small. `digits` starts at the first digit or the
// point; the exponent is in powers of ten for decimal text and of two for hexadecimal text.
bool TooBig(std::string_view digits, bool hex) {
  size_t at = 0;
  long long order = 0;  // the place of the first non-zero digit, in digits (before the exponent)
  bool seenNonZero = false;
  for (; at < digits.size() && IsDigitOf(digits[at], hex); ++at) {
    if (digits[at] != '0') seenNonZero = true;
    if (seenNonZero) ++order;
  }
  if (at < digits.size() && digits[at] == '.') {
    for (++at; at < digits.size() && IsDigitOf(digits[at], hex); ++at) {
      if (seenNonZero) break;
      if (digits[at] != '0') seenNonZero = true;
      else --order;
    }
    while (at < digits.size() && IsDigitOf(digits[at], hex)) ++at;
  }
  if (hex) order *= 4;
  long long exponent = 0;
  const char mark = hex ? 'p' : 'e';
  if (at < digits.size() && (digits[at] | 0x20) == mark) {
    ++at;
    bool negative = false;
    if (at < digits.size() && (digits[at] == '+' || digits[at] == '-')) negative = digits[at++] == '-';
    for (; at < digits.size() && digits[at] >= '0' && digits[at] <= '9'; ++at)
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (digits[at] - '0');
    if (negative) exponent = -exponent;
  }
  return order + exponent > 0;
}

}  // namespace

double TextToDouble(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && IsSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  std::chars_format format = std::chars_format::general;
  bool hex = false;
  if (text.size() - at >= 3 && text[at] == '0' && (text[at + 1] | 0x20) == 'x' &&
      (IsDigitOf(text[at + 2], true) ||
       (text[at + 2] == '.' && text.size() - at >= 4 && IsDigitOf(text[at + 3], true)))) {
    at += 2;
    format = std::chars_format::hex;
    hex = true;
  }
  // A sign after the one taken is no number ("-+1", "+-1"); std::from_chars would take a minus there.
  if (at < text.size() && text[at] == '-') return 0.0;
  double value = 0.0;
  const std::string_view digits = text.substr(at);
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, format);
  if (result.ec == std::errc::result_out_of_range) {
    value = TooBig(digits, hex) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc()) {
    return 0.0;  // no number: a zero without the sign, as atof gives
  }
  return negative ? -value : value;
}

}  // namespace qoxa::platform
