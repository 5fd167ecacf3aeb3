#pragma once
// JsonCodec: the formatting engine's facade. ParseToNode reads a text through the tree engine's
// JsonDoc and copies the result into JsonNodes; Format writes a node tree back as JSON text
// (pretty: one member or element per line, indentUnit per level, CR LF line breaks).
// The codec also has a small reader of its own (ReadJson) with its own messages.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formatengine/JsonNode.h"
#include "formatengine/MemoryStream.h"

namespace qoxa::tree {
class JsonDoc;
}
namespace qoxa::platform {
class ProgressStep;
}

namespace qoxa::format {

struct ParseResult {
  bool ok = false;
  std::string message;  // GB18030; untouched on success
  JsonNode node;
};

// Numbers read from a text keep their token as written (an E as e) when it is a JSON number, on
// both parse roads: the writer writes them back digit for digit, never through a double.
class JsonCodec {
 public:
  // Deepest nesting of containers the codec's own reader accepts.
  static constexpr int kMaxDepth = 1000;

  void SetIndentUnit(std::string_view text) { indentUnit_ = text; }
  const std::string& IndentUnit() const { return indentUnit_; }
  JsonNode MakeLong(int64_t v) const;
  JsonNode MakeDouble(double v) const;
  JsonNode MakeString(std::string_view s) const;
  JsonNode MakeBool(bool b) const;
  JsonNode MakeNull() const { return JsonNode(); }

  // Parses `source` with a private JsonDoc into result.node; returns a copy of that node (a null
  // node after a failure, when result.message holds the parser's message).
  JsonNode ParseToNode(std::string_view source, ParseResult& result) const;
  // Copies the value `item` of `doc` (its root when not given) into `target`. Containers are added
  // to whatever `target` already holds. Returns 0 (target unchanged) for an unknown item.
  int FromDoc(const tree::JsonDoc& doc, JsonNode& target, std::optional<int> item = std::nullopt) const;

  // The codec's own reader.
  JsonNode ReadJson(std::string_view text, ParseResult& result) const;
  ParseResult ReadNextValue(MemoryStream& stream) const;
  // A run of number characters, optionally followed by an exponent (e or E, a sign or none, digits).
  bool IsNumberToken(std::string_view text) const;
  std::string NextToken(MemoryStream& stream) const;
  std::string NextNonBlank(MemoryStream& stream) const;

  // The writer.
  std::string Format(const JsonNode& node, bool pretty = true, bool sortMembers = true, int level = 0) const;
  // The format command's writer: the text Format(node, true, false, 0) writes for the node that
  // FromDoc makes of `doc`, written straight from the document without making the nodes, so a
  // large document costs no node tree. The text collects in `out`; with `flush`, each time about
  // a megabyte has collected and at the end it is handed over (flush takes the bytes and leaves
  // `out` empty), so the text need never be whole. `progress` gets the share written and may
  // stop the writing: false then, with part of the text written.
  bool FormatDocument(const tree::JsonDoc& doc, std::string& out, const std::function<void(std::string&)>& flush = {},
                      const platform::ProgressStep* progress = nullptr) const;
  // Appends the node's text to `builder`; the outermost call returns the builder's whole text,
  // a nested call returns "".
  std::string WriteNode(const JsonNode& node, bool pretty, bool sortMembers, int level, std::string& builder,
                        bool outermost) const;
  // Escapes s in place (\\ \" \/ \r \n \t \b \f, other control characters as \u00XX) and
  // returns it in double quotes.
  std::string QuoteText(std::string& s) const;
  // Undoes the escapes in place, one kind after the other with "\\" last; \u stays as it is.
  std::string UnquoteText(std::string& s) const;
  std::string IndentText(bool pretty, int level) const;
  std::string LineBreak(bool pretty) const { return pretty ? "\r\n" : ""; }
  void SortTexts(std::vector<std::string>& list, bool descending) const;

 private:
  ParseResult ReadValueAt(MemoryStream& stream, int depth) const;
  bool IsStructural(int byte) const;
  // The exponent of a number token, when the stream continues with one; "" (nothing read) if not.
  std::string ReadExponent(MemoryStream& stream) const;

  std::string structuralChars_ = "{[]},:";
  std::string numberChars_ = "-0123456789.";
  std::string blankBytes_ = std::string("\x08\x09\x0A\x0C\x0D\x20", 6);
  std::string indentUnit_ = "    ";
};

}  // namespace qoxa::format
