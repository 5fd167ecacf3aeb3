#pragma once
#include <cstdint>

namespace qoxa::tree {

// One stored value. start/end are the 1-based positions of its first and last byte in the
// document's text (strings: the unescaped content without quotes; an empty string has
// end = start - 1; containers keep 0). aux: the 1-based member table or element list index of
// a container, 1/0 for true/false, the number kind (4, 5, 11, 12) of a number,
// kStringKeepsEscapes or 0 for a string, else 0.
struct DocValue {
  int32_t type = 0, start = 0, end = 0, aux = 0;
};

// aux of a string whose content holds \u escapes kept as their six characters, because the text
// cannot hold the unit (U+0000, a surrogate half without its partner), and in which every
// backslash starts such an escape: written back as JSON, its backslashes stay single.
inline constexpr int32_t kStringKeepsEscapes = 1;

}  // namespace qoxa::tree
