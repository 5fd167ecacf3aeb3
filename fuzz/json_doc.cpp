// The tree document's reader on any bytes, then every query over every node it stored: nothing
// may crash or read outside the text, whether the parse succeeded or not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "treeengine/JsonDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  qoxa::tree::JsonDoc doc;
  std::string message;
  const bool keepOrder = (options & 1) != 0;
  if ((options & 2) != 0) {
    doc.ParseText(text, keepOrder, &message);
  } else {
    doc.ParseBytes(text, keepOrder, &message, (options & 4) != 0);
  }
  std::vector<qoxa::tree::DocMember> members;
  std::vector<std::string> names;
  size_t sum = message.size();  // what the queries read, so that none is left out
  for (int node = 1; node <= doc.ValueCount(); ++node) {
    sum += doc.ValueView(node).size();
    sum += doc.ValueText({}, node).size();
    doc.ListMembers(node, members);
    for (const qoxa::tree::DocMember& member : members) {
      const std::string_view name = doc.NameAt(member.nameStart);
      sum += name.size() + static_cast<size_t>(doc.MemberByName({}, node, name));
      sum += doc.NameKeepsEscapes(name) ? 1 : 0;
      // Member order kept lists every name begun, also one whose value was never read (node 0).
      QOXA_FUZZ_CHECK(member.nodeId == 0 || doc.MemberNameOf(node, member.nodeId).has_value());
    }
    doc.MemberNames({}, node, names);
    for (const int32_t element : doc.Elements(node)) {
      QOXA_FUZZ_CHECK(doc.ElementIndexOf(node, element) >= 0);
    }
    sum += static_cast<size_t>(doc.ElementCount({}, node));
  }
  // The text once more as a path from the root.
  sum += static_cast<size_t>(doc.Locate(text.substr(0, 64)));
  static volatile size_t sink;
  sink = sum;
  return 0;
}
