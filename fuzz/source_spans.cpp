// The source spans agree with the tree document that read the same text: every value's span
// starts where the document says (a string's quote, a container's bracket) and lies inside its
// parent's; the value found at a span's start is that value; and when the text was read whole,
// the text of a span read alone holds the same value as the node.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/SourceSpans.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/SameValues.h"
#include "treeengine/JsonDoc.h"

namespace {

using qoxa::app::SourceSpan;
using qoxa::tree::DocType;

// Each node's parent as the document's own tables tell it (0 for the first value, -1 for a value
// no table lists: that of a repeated member name, which its first occurrence stands for).
std::vector<int> ParentsOf(const qoxa::tree::JsonDoc& doc) {
  std::vector<int> parents(static_cast<size_t>(doc.ValueCount()) + 1, -1);
  if (doc.ValueCount() > 0) parents[1] = 0;
  std::vector<qoxa::tree::DocMember> members;
  for (int node = 1; node <= doc.ValueCount(); ++node) {
    for (const int32_t element : doc.Elements(node)) parents[static_cast<size_t>(element)] = node;
    doc.ListMembers(node, members);
    for (const auto& member : members) parents[static_cast<size_t>(member.nodeId)] = node;
  }
  return parents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qoxa::tree::JsonDoc doc;
  const bool whole = doc.ParseText(text);
  const qoxa::app::SourceSpans spans(doc, text.size());
  const std::vector<int> parents = ParentsOf(doc);
  const auto fail = [&](int node, const char* what) {
    qoxa::fuzz::PrintBytes("text", text);
    std::fprintf(stderr, "node %d (parse %s): %s\n", node, whole ? "whole" : "failed", what);
    QOXA_FUZZ_CHECK(!"the spans agree with the document");
  };
  constexpr int kReadAloneNodes = 64;  // reading spans alone costs their length each
  for (int node = 1; node <= doc.ValueCount(); ++node) {
    const auto value = doc.Value(node);
    const std::optional<SourceSpan> span = spans.SpanOf(node, text);
    if (!span) {
      if (whole) fail(node, "a value of a text read whole has no span");
      continue;
    }
    if (span->from >= span->to || span->to > text.size()) fail(node, "the span is out of the text");
    const char first = text[span->from];
    const char last = text[span->to - 1];
    switch (value->type) {
      case DocType::Object:
        if (first != '{' || (whole && last != '}')) fail(node, "an object's span is not its braces");
        break;
      case DocType::Array:
        if (first != '[' || (whole && last != ']')) fail(node, "an array's span is not its brackets");
        break;
      case DocType::String:
        if (first != '"' || (whole && (last != '"' || span->to - span->from < 2)))
          fail(node, "a string's span is not its quotes");
        break;
      default:
        if (span->from + 1 != static_cast<size_t>(value->start)) fail(node, "a scalar's span is not its token");
    }
    if (whole && spans.InnermostAt(span->from, text) != node) fail(node, "the value at the span's start is another");
    const int parent = parents[static_cast<size_t>(node)];
    if (whole && parent >= 0 && spans.ParentOf(node, text) != parent) fail(node, "the parent differs");
    if (parent > 0) {
      const std::optional<SourceSpan> outer = spans.SpanOf(parent, text);
      if (!outer || span->from <= outer->from || span->to > outer->to) fail(node, "the span is outside its parent's");
    }
    if (whole && node <= kReadAloneNodes) {
      qoxa::tree::JsonDoc alone;
      // A space after it, as the text goes on after a value inside it (a number at the text's
      // very end must end in a digit).
      if (!alone.ParseText(std::string(text.substr(span->from, span->to - span->from)) + ' ') ||
          !qoxa::fuzz::SameValues(doc, alone, node, 1)) {
        fail(node, "the span's text read alone holds another value");
      }
    }
  }
  return 0;
}
