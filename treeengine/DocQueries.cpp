// The queries: a node named by a path from a start node, answered from the stored tables.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/TextToDouble.h"
#include "treeengine/DocMessages.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::tree {
// Start 0 means the root, node 1, and a start outside 1 to ValueCount() gives 0, meaning not
// found. An empty path names the start itself, so Locate("", 0) returns 1, and with three values
// Locate("", 5) returns 0.
int JsonDoc::Locate(std::string_view path, int start) const {
  if (start == 0) start = 1;
  if (start < 0 || start > ValueCount()) return 0;
  if (path.empty()) return start;
  return FindFrom(start, path);
}

// Unlike Locate, an empty document gives 0 even for the empty path, which otherwise names node 1.
int JsonDoc::FindFromRoot(std::string_view path) const {
  if (spans_.empty()) return 0;
  if (path.empty()) return 1;
  return FindFrom(1, path);
}

// A path that names nothing passes node 0 on to Value.
std::optional<DocValue> JsonDoc::Find(std::string_view path, int start) const { return Value(Locate(path, start)); }

const DocMemberTable* JsonDoc::ObjectOf(int node) const {
  const std::optional<DocValue> value = Value(node);
  // A container's aux is the 1-based index of its member table, hence the minus one: aux 3 reads
  // objects_[2].
  return value && value->type == DocType::Object ? &objects_[static_cast<size_t>(value->aux) - 1] : nullptr;
}

const DocElementList* JsonDoc::ArrayOf(int node) const {
  const std::optional<DocValue> value = Value(node);
  return value && value->type == DocType::Array ? &arrays_[static_cast<size_t>(value->aux) - 1] : nullptr;
}

DocType JsonDoc::TypeOf(std::string_view path, int start) const {
  const std::optional<DocValue> value = Find(path, start);
  return value.has_value() ? value->type : DocType::NotFound;
}

int JsonDoc::ElementCount(std::string_view path, int start) const {
  const std::optional<DocValue> value = Find(path, start);
  // A missing path, a value that is not an array and an empty array all give 0.
  if (!value || value->type != DocType::Array) return 0;
  return arrays_[static_cast<size_t>(value->aux) - 1].Count();
}

int JsonDoc::ElementAt(std::string_view path, int start, int position) const {
  const std::optional<DocValue> value = Find(path, start);
  if (!value || value->type != DocType::Array) return 0;
  return arrays_[static_cast<size_t>(value->aux) - 1].Get(elementStore_, position);
}

int JsonDoc::MemberNames(std::string_view path, int start, std::vector<std::string>& names) const {
  names.clear();
  const std::optional<DocValue> value = Find(path, start);
  // Answering -1 for a missing path and 0 for a non-object lets the caller tell the two apart. The
  // names are cleared in either case.
  if (!value) return -1;
  if (value->type != DocType::Object) return 0;
  return objects_[static_cast<size_t>(value->aux) - 1].Names(memberStore_, Names(), value->aux, names);
}

int JsonDoc::MemberByName(std::string_view path, int start, std::string_view name) const {
  const std::optional<DocValue> value = Find(path, start);
  if (!value || value->type != DocType::Object) return 0;
  const DocMemberEntry* entry = objects_[static_cast<size_t>(value->aux) - 1].Find(memberStore_, Names(), name);
  return entry != nullptr ? entry->nodeId : 0;
}

std::string JsonDoc::ValueText(std::string_view path, int start) const {
  return std::string(ValueView(Locate(path, start)));
}

std::string_view JsonDoc::ValueView(int node) const {
  const std::optional<DocValue> value = Value(node);
  if (!value) return {};
  switch (value->type) {
    case DocType::Null:
    case DocType::String:
    case DocType::Integer:
    case DocType::Decimal:
    case DocType::Boolean: return LeafView(node);
    // A container answers with a fixed message text, not with its content.
    case DocType::Object: return MessageText(DocMessage::ObjectText);
    case DocType::Array: return MessageText(DocMessage::ArrayText);
    case DocType::NotFound: break;
  }
  return {};
}

// There are two routes. With member order kept, every name is listed in document order, repeats
// included, and each is paired with the node that the table's lookup finds for it. Otherwise
// entries come in bucket order, and repeated names are pointed at their first occurrence.
void JsonDoc::ListMembers(int node, std::vector<DocMember>& members) const {
  members.clear();
  const DocMemberTable* table = ObjectOf(node);
  if (table == nullptr) return;
  if (memberStore_.keepOrder) {
    // Document order of every begun name, each looked up as MemberByName would.
    std::vector<std::string> names;
    // This is the table's 1-based number, taken from its place in objects_. The third table gives
    // 3, the same value its aux holds.
    const int32_t number = static_cast<int32_t>(table - objects_.data()) + 1;
    // A table with no recorded run yields an empty list.
    if (static_cast<size_t>(number) > memberStore_.orderedRuns.size()) return;
    table->Names(memberStore_, Names(), number, names);
    // Entry i of the run is the i-th name in document order. names, filled just above, is expected
    // to list the same names in the same order.
    const DocMemberStore::Run run = memberStore_.orderedRuns[static_cast<size_t>(number) - 1];
    for (int32_t i = 0; i < run.count; ++i) {
      const DocMemberEntry* entry = table->Find(memberStore_, Names(), names[static_cast<size_t>(i)]);
      members.push_back(
          {memberStore_.orderedNames[static_cast<size_t>(run.first + i)].start, entry != nullptr ? entry->nodeId : 0});
    }
    return;
  }
  const std::span<const DocMemberEntry> listed = table->BucketOrder(memberStore_);
  members.assign(listed.begin(), listed.end());
  // A repeated name stands for its first occurrence, which the bucket order lists earlier (in
  // the same bucket, where names keep their document order).
  if (members.size() >= DocMemberTable::kIndexThreshold) {
    for (DocMember& member : members)
      member.nodeId = table->Find(memberStore_, Names(), NameAt(member.nameStart))->nodeId;
    return;
  }
  // Names whose first bytes in the text differ are different names, unless one starts with an
  // escape (a zero byte ends a name as its quote does); only the others are compared whole.
  const DocNames source = Names();
  // A name cut by a zero byte at its start reads as empty. Mapping that zero to '"' gives it the
  // same first byte as an empty name, whose first byte is its closing quote.
  auto firstByte = [this](int32_t nameStart) {
    const char c = bytes_[nameStart];
    return c == '\0' ? '"' : c;
  };
  // Each pair is compared, which is quadratic but only runs below kIndexThreshold. A later name
  // takes the node of the first earlier name equal to it.
  for (size_t i = 1; i < members.size(); ++i) {
    const char first = firstByte(members[i].nameStart);
    for (size_t earlier = 0; earlier < i; ++earlier) {
      const char other = firstByte(members[earlier].nameStart);
      if (other != first && other != '\\' && first != '\\') continue;
      if (source.At(members[earlier].nameStart) == source.At(members[i].nameStart)) {
        members[i].nodeId = members[earlier].nodeId;
        break;
      }
    }
  }
}

int JsonDoc::MemberCount(int node) const {
  const DocMemberTable* table = ObjectOf(node);
  if (table == nullptr) return 0;
  // With order kept, the count is the ordered run, so repeated names count once each. Otherwise it
  // is the table's own Count().
  if (!memberStore_.keepOrder) return table->Count();
  const auto number = static_cast<size_t>(table - objects_.data()) + 1;
  return number <= memberStore_.orderedRuns.size() ? memberStore_.orderedRuns[number - 1].count : 0;
}

std::span<const int32_t> JsonDoc::Elements(int node) const {
  const DocElementList* list = ArrayOf(node);
  if (list == nullptr || list->Count() == 0) return {};
  // The element ids of an array lie contiguously in elementStore_, starting at First().
  return std::span<const int32_t>(elementStore_)
      .subspan(static_cast<size_t>(list->First()), static_cast<size_t>(list->Count()));
}

std::string_view JsonDoc::NameAt(int32_t nameStart) const {
  // Only positions 1 to sourceLength_ + 1 are read; any other position gives an empty view.
  if (nameStart < 1 || nameStart > sourceLength_ + 1) return {};
  return Names().At(nameStart);
}

std::optional<int32_t> JsonDoc::MemberNameOf(int object, int member) const {
  const DocMemberTable* table = ObjectOf(object);
  const DocMemberEntry* entry = table != nullptr ? table->EntryOf(memberStore_, member) : nullptr;
  // The result is empty when object is no object or member is not one of its entries.
  if (entry == nullptr) return std::nullopt;
  return entry->nameStart;
}

int JsonDoc::ElementIndexOf(int array, int element) const {
  const std::span<const int32_t> elements = Elements(array);
  // The binary search relies on ascending ids: values are numbered in parse order and elements are
  // stored as read. With elements {4, 7, 9}, element 7 gives 1 and element 8 gives -1.
  const auto found = std::lower_bound(elements.begin(), elements.end(), element);
  return found != elements.end() && *found == element ? static_cast<int>(found - elements.begin()) : -1;
}

double JsonDoc::NumberValue(std::string_view path, int start) const {
  const int node = Locate(path, start);
  const DocType type = NodeType(node);
  // Strings are converted too. Booleans, null, containers and missing paths give 0.
  if (type != DocType::String && type != DocType::Integer && type != DocType::Decimal) return 0;
  return platform::TextToDouble(LeafView(node));
}

// Truncated toward zero. Beyond the 64-bit range the result saturates and NaN gives 0, where a
// plain conversion would be undefined.
int64_t JsonDoc::LongValue(std::string_view path, int start) const {
  const double number = NumberValue(path, start);
  if (std::isnan(number)) return 0;
  // As a double this literal rounds to 2^63, so the comparison catches every value that int64
  // cannot hold. -2^63 is exact, so the lower bound needs no such care.
  if (number >= 9223372036854775807.0) return INT64_MAX;
  if (number <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(number);
}

bool JsonDoc::BoolValue(std::string_view path, int start) const {
  const std::optional<DocValue> value = Find(path, start);
  // Only a stored boolean with aux 1 is true; the string "true" gives false.
  return value.has_value() && value->type == DocType::Boolean && value->aux == 1;
}

bool JsonDoc::IsNull(std::string_view path, int start) const {
  const std::optional<DocValue> value = Find(path, start);
  // A missing path counts as null as well.
  return !value || value->type == DocType::Null;
}

// This only asks whether the path leads to a node, whatever its type.
bool JsonDoc::Exists(std::string_view path, int start) const { return Locate(path, start) != 0; }

}  // namespace qoxa::tree
