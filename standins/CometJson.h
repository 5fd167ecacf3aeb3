#pragma once
// Our stand-in for the 彗星JSON class of the CometHttp support library: one strict JSON
// document, queried by paths with 0-based element indexes.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "standins/TextPieces.h"

namespace qoxa::platform {
class ProgressStep;
}

namespace qoxa::standins {

// What the strictness check sees of a strict text on its way, for readers that walk the text
// themselves.
struct StrictJsonShape {
  size_t depth = 0;  // the deepest nesting of containers, empty ones counted
  // Some member name holds a backslash or "__proto__" as written: what it names shows only once
  // its escapes are read.
  bool escapedOrProtoName = false;
};

class CometJson {
 public:
  // 解析: true when the GB18030 text is one strict JSON value (white space around it allowed).
  // On failure the object holds nothing. A cancel of `step` (looked at between the passes over
  // the text) ends it as failed.
  // Parse keeps a copy of the text; ParseShared reads the caller's text, which `owner` keeps alive
  // and unchanged for as long as this object or a value queried from it lives.
  bool Parse(std::string_view text, const platform::ProgressStep* step = nullptr);
  bool ParseShared(std::string_view text, std::shared_ptr<const void> owner,
                   const platform::ProgressStep* step = nullptr);
  // Whether Parse would take the text, answered in one pass without building the document.
  static bool IsStrictJson(std::string_view text);
  // The same, telling the text's shape too (valid when the answer is true).
  static bool IsStrictJson(std::string_view text, StrictJsonShape& shape);
  // Where the text stops being one strict JSON value (see IsStrictJson): a byte offset at or near
  // the first byte Parse would refuse, the text's length when it ends too soon; nullopt when Parse
  // would take the text.
  static std::optional<size_t> NotStrictAt(std::string_view text);

  // 查询: the value at a path ("" is this value; "a.b[2][0]", "[1].x", "[1]x": segments split at
  // ".", each member names and [n] indexes counted from 0, a name running up to the next "[",
  // also right after an index). A member is found by its exact name, the first one when a name
  // repeats. A step that finds nothing gives an empty value. Results share the parsed document, so a query is cheap and
  // parses nothing.
  CometJson Query(std::string_view path) const;

  // 取文本值: a string its content (escapes decoded), a number its token as written,
  // true/false/null their literals, an object or array its compact JSON text in document
  // order; an empty value "". GB18030.
  std::string TextValue() const;
  // The same text a piece at a time.
  TextPieces TextValuePieces() const;

  bool IsEmpty() const { return doc_ == nullptr; }

 private:
  std::shared_ptr<const detail::StrictJsonText> doc_;
  size_t at_ = 0;
};

}  // namespace qoxa::standins
