#pragma once
#include <cstdint>

namespace qoxa::zy {

// The type of a zy value. Raw is a bare token that is neither a number nor a word (kept as its
// text, written without quotes).
enum class ZyType : int32_t {
  Raw = -1,
  Null = 0,
  Double = 1,
  Integer = 2,
  Bool = 3,
  String = 4,
  Array = 5,
  Object = 6,
};

}  // namespace qoxa::zy
