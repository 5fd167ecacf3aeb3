#pragma once
// Decimal (and hexadecimal) text to a double, the same in every locale and on every system.
#include <string_view>

namespace qoxa::platform {

// What the C library's atof gives in the "C" locale, without the locale: leading white space
// skipped, an optional sign, then the longest prefix that reads as a number (digits with an
// optional fraction and exponent, "0x" and hexadecimal digits with an optional binary exponent,
// "inf", "infinity" or "nan" in any case); no number gives 0 (never -0). A magnitude too big for a double
// gives an infinity of its sign, one too small a zero of its sign.
double TextToDouble(std::string_view text);

}  // namespace qoxa::platform
