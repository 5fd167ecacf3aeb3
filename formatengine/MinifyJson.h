#pragma once
// The minify command's writing: JSON text without any white space outside its strings.
#include <string>
#include <string_view>

namespace qoxa::format {

// `json` is one strict JSON value as GB18030 bytes (white space around it allowed). Returns the
// same value with every space, tab, line feed and carriage return outside string literals
// removed; strings, numbers and literals are copied byte for byte, so nothing of the value
// changes. A byte of a two- or four-byte character inside a string is never taken for a quote
// or a backslash.
std::string MinifyJson(std::string_view json);

}  // namespace qoxa::format
