// On strict JSON in valid GB18030 every reader agrees (on bytes that form no character each
// reader has its own rule: a lead byte before a quote takes the quote along for the tree
// document, and is a character of its own for the strict reader): the tree document, the zy
// scanner and the codec's reader all take it, and the tree document finds the same strings and number tokens as the
// strict reader (simdjson) at the top and in the elements of a top-level array.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "formatengine/JsonCodec.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ValidText.h"
#include "standins/StrictJsonText.h"
#include "treeengine/JsonDoc.h"
#include "zyengine/ZyJson.h"

namespace {

using qoxa::tree::DocType;

// A scalar both readers give as text: a string without escapes kept as written, or a number.
bool Comparable(const qoxa::tree::JsonDoc& doc, int node) {
  const auto value = doc.Value(node);
  return value && ((value->type == DocType::String && value->aux == 0) || value->type == DocType::Integer ||
                   value->type == DocType::Decimal);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using qoxa::standins::detail::StrictJsonText;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!qoxa::fuzz::IsValidGb18030(text)) return 0;
  const auto strict = StrictJsonText::Load(text);
  if (!strict) return 0;
  // Nesting beyond the tree document's and the codec's limit of 1,000 levels is refused by design.
  size_t brackets = 0;
  for (const char c : text) brackets += c == '[' || c == '{';
  if (brackets >= 1000) return 0;
  const auto fail = [&](const char* what) {
    qoxa::fuzz::PrintBytes("text", text);
    qoxa::fuzz::Fail(what, __FILE__, __LINE__);
  };
  qoxa::tree::JsonDoc doc;
  std::string message;
  if (!doc.ParseText(text, false, &message)) {
    qoxa::fuzz::PrintBytes("message", message);
    fail("the tree document takes strict JSON");
  }
  qoxa::zy::ZyJson zy;
  int code = 0;
  if (zy.Parse(text, false, &code) != 1) fail("the zy scanner takes strict JSON");
  const qoxa::format::JsonCodec codec;
  qoxa::format::ParseResult result;
  codec.ReadJson(text, result);
  if (!result.ok) {
    qoxa::fuzz::PrintBytes("message", result.message);
    fail("the codec's reader takes strict JSON");
  }
  const auto same = [&](int node, size_t at) {
    if (!Comparable(doc, node) || at == StrictJsonText::kNone) return;
    std::string strictText = strict->TextOf(at);
    // The tree document writes the exponent's letter of a number in lower case.
    if (doc.NodeType(node) != DocType::String) std::replace(strictText.begin(), strictText.end(), 'E', 'e');
    if (doc.ValueView(node) != strictText) {
      qoxa::fuzz::PrintBytes("tree document", doc.ValueView(node));
      qoxa::fuzz::PrintBytes("strict reader", strictText);
      fail("the tree document and the strict reader find the same value");
    }
  };
  same(1, strict->Root());
  const auto elements = doc.Elements(1);
  for (size_t i = 0; i < elements.size() && i < 64; ++i) {
    same(elements[i], strict->Walk(strict->Root(), "[" + std::to_string(i) + "]", 0));
  }
  return 0;
}
