#include "scripthost/JyNumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace qoxa::script {

// The script's text of a number: the shortest digits that read back to the same double, written
// in plain or exponent form by the script's rules; non-finite numbers are written as null.
void AppendScriptNumber(double value, std::string& out) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (value == 0) {
    out += '0';
    return;
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view sci(buffer, static_cast<size_t>(result.ptr - buffer));
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::string_view exponentText = sci.substr(e + 1);
  if (exponentText.front() == '+') exponentText.remove_prefix(1);
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // the value is 0.digits times ten to the n
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, static_cast<size_t>(n));
    out += '.';
    out.append(digits, static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += n - 1 < 0 ? '-' : '+';
    out += std::to_string(std::abs(n - 1));
  }
}

// A number token of the text as the script's reader holds it and its writer writes it.
void AppendScriptNumberToken(std::string_view token, std::string& out) {
  // Integers of up to 15 digits are held exactly and written as they stand (-0 is written 0).
  const bool negative = token.front() == '-';
  const std::string_view digits = token.substr(negative ? 1 : 0);
  if (digits.size() <= 15 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    out += digits == "0" ? std::string_view("0") : token;
    return;
  }
  double value = 0;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too big gives an infinity (written null), too small a zero: told by the place of the first
    // significant digit.
    const size_t e = digits.find_first_of("eE");
    const std::string_view mantissa = digits.substr(0, e);
    int64_t exponent = 0;
    if (e != std::string_view::npos) {
      std::string_view text = digits.substr(e + 1);
      if (!text.empty() && text.front() == '+') text.remove_prefix(1);
      if (std::from_chars(text.data(), text.data() + text.size(), exponent).ec != std::errc()) {
        exponent = text.starts_with('-') ? INT64_MIN / 2 : INT64_MAX / 2;
      }
    }
    const size_t point = mantissa.find('.');
    const size_t integerDigits = point == std::string_view::npos ? mantissa.size() : point;
    const size_t firstSignificant = mantissa.find_first_of("123456789");
    int64_t place = 0;  // the power of ten of the first significant digit, less the exponent
    if (firstSignificant < integerDigits) {
      place = static_cast<int64_t>(integerDigits - firstSignificant) - 1;
    } else {
      place = -static_cast<int64_t>(firstSignificant - integerDigits);
    }
    out += place + exponent > 0 ? "null" : "0";
    return;
  }
  AppendScriptNumber(value, out);
}

}  // namespace qoxa::script
