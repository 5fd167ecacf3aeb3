#pragma once
// Number <-> text conversions of the formatting engine, independent of the process locale
// (the window's toolkit switches the C locale to the user's, which would change the decimal point).
#include <cstdint>
#include <string>
#include <string_view>

namespace qoxa::format {

// The C library's atof in the "C" locale: leading blanks skipped, optional sign, digits, fraction
// and exponent; conversion stops at the first character that does not fit; no number gives 0.
double TextToDouble(const std::string& text);

// True when the text is one JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
// (not the lenient forms the readers also take, such as .5, 007, 1-2 or a lone -).
bool IsJsonNumber(std::string_view text);

// Truncation toward zero. Values beyond the 64-bit range saturate at its ends and NaN gives 0
// (a plain conversion would be undefined there).
int64_t TruncateToLong(double value);

// Decimal text of a signed 64-bit integer ("-" for negatives, no leading zeros).
std::string LongText(int64_t value);
void AppendLong(std::string& out, int64_t value);

// The double formatted as by printf("%.13g") in the "C" locale (two-digit exponents at least;
// non-finite values as "inf", "-inf", "nan").
std::string DoubleText(double value);
void AppendDouble(std::string& out, double value);
// The double as a JSON number: DoubleText for a finite value; a value beyond the range of doubles
// (the reader's lenient forms such as .5e999 overflow) as 1e999 or -1e999, which read back as the
// same infinity; NaN, which no number text gives, as null.
void AppendJsonDouble(std::string& out, double value);

}  // namespace qoxa::format
