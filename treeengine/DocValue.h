#pragma once
#include <cstdint>

namespace qoxa::tree {

// The type of a value, as the document stores it and TypeOf answers it.
enum class DocType : int32_t {
  NotFound = -1,  // TypeOf of a path that names no value
  Null = 0,
  Object = 1,
  Array = 2,
  String = 3,
  Integer = 4,  // a number without a fractional part (an exponent may follow: 1e+5)
  Decimal = 5,  // a number with one
  Boolean = 6,
};

// How a number was written (kept in DocValue::aux): the digits alone, with a fractional part, and
// either with an exponent. The kind decides the type: an exponent keeps an integer an integer.
enum class NumberKind : int32_t {
  Integer = 4,
  Decimal = 5,
  DecimalWithExponent = 11,
  IntegerWithExponent = 12,
};

constexpr DocType TypeOfNumber(NumberKind kind) {
  return kind == NumberKind::Decimal || kind == NumberKind::DecimalWithExponent ? DocType::Decimal : DocType::Integer;
}

// One stored value. start/end are the 1-based positions of its first and last byte in the
// document's text (strings: the unescaped content without quotes; an empty string has
// end = start - 1; containers keep 0). aux: the 1-based member table or element list index of
// a container, 1/0 for true/false, the NumberKind of a number, kStringKeepsEscapes or 0 for a
// string, else 0.
struct DocValue {
  DocType type = DocType::Null;
  int32_t start = 0, end = 0, aux = 0;
};

// aux of a string whose content holds \u escapes kept as their six characters, because the text
// cannot hold the unit (U+0000, a surrogate half without its partner), and in which every
// backslash starts such an escape: written back as JSON, its backslashes stay single.
inline constexpr int32_t kStringKeepsEscapes = 1;

}  // namespace qoxa::tree
