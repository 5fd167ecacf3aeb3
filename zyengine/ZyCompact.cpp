#include "zyengine/ZyCompact.h"

#include <utility>

#include "platform/CodePage.h"
#include "zyengine/ZyList.h"
#include "zyengine/ZyNumberText.h"
#include "zyengine/ZyPath.h"
#include "zyengine/ZyScanner.h"
#include "zyengine/ZyTable.h"
#include "zyengine/ZyValue.h"

namespace qoxa::zy {
namespace {

// Objects with more members than this get a member table on their first lookup; smaller ones are
// searched member by member.
constexpr int32_t kIndexedMembers = 16;

size_t IndexSizeFor(int32_t members) {
  size_t size = 16;
  while (size < static_cast<size_t>(members) * 2) size *= 2;
  return size;
}

}  // namespace

ZyCompactDoc::ZyCompactDoc(std::string_view text, std::shared_ptr<const void> owner, bool decodeUnicode)
    : text_(text), owner_(std::move(owner)), decodeUnicode_(decodeUnicode) {
  nodes_.push_back({});  // node 0: none
}

void ZyCompactDoc::Discard() {
  nodes_.Truncate(1);
  memberIndex_.clear();
  root_ = 0;
}

std::u16string_view ZyCompactDoc::Converted(ZySpan span, std::u16string& buffer) const {
  if (buffer.size() < span.length) buffer.resize(span.length);
  const size_t units = platform::Gb18030ToUtf16Into(text_.substr(span.start, span.length), buffer.data());
  return {buffer.data(), units};
}

std::u16string_view ZyCompactDoc::StringText(Node n, std::u16string& buffer) const {
  const std::u16string_view text = Converted({nodes_[n].start, nodes_[n].length}, buffer);
  if (text.find(u'\\') == std::u16string_view::npos) return text;
  return {buffer.data(), UnescapeInPlace(buffer.data(), text.size(), decodeUnicode_)};
}

std::u16string_view ZyCompactDoc::Token(Node n, std::u16string& buffer) const {
  return TrimSpace(Converted({nodes_[n].start, nodes_[n].length}, buffer));
}

std::u16string_view ZyCompactDoc::KeyText(ZySpan span, std::u16string& buffer) const {
  const std::u16string_view key = TrimSpace(Converted(span, buffer));
  if (key.find(u'\\') == std::u16string_view::npos) return key;
  char16_t* first = buffer.data() + (key.data() - buffer.data());
  return {first, UnescapeInPlace(first, key.size(), decodeUnicode_)};
}

ZyCompactDoc::Node ZyCompactDoc::FindMember(Node object, std::u16string_view key) const {
  if (object == 0 || Type(object) != ZyType::Object) return 0;
  const int32_t count = Count(object);
  const Node first = nodes_[object].start;
  std::u16string buffer;
  if (count <= kIndexedMembers) {
    for (Node m = first; m < first + static_cast<uint32_t>(count); ++m)
      if (Key(m, buffer) == key) return m;
    return 0;
  }
  auto [entry, made] = memberIndex_.try_emplace(object);
  std::vector<uint32_t>& index = entry->second;
  const size_t mask = IndexSizeFor(count) - 1;
  if (made) {
    index.assign(mask + 1, 0);
    for (int32_t i = 0; i < count; ++i) {
      size_t slot = CompactKeyHash(Key(first + static_cast<uint32_t>(i), buffer)) & mask;
      while (index[slot]) slot = (slot + 1) & mask;
      index[slot] = static_cast<uint32_t>(i) + 1;
    }
  }
  for (size_t slot = CompactKeyHash(key) & mask; index[slot]; slot = (slot + 1) & mask) {
    const Node member = first + index[slot] - 1;
    if (Key(member, buffer) == key) return member;
  }
  return 0;
}

ZyCompactDoc::Node ZyCompactDoc::Resolve(std::u16string_view path) const {
  Node n = root_;
  for (const ZyPathStep& step : TokenizePath(path)) {
    if (n == 0) break;
    n = step.kind == ZyPathStep::kKey ? FindMember(n, step.key) : Child(n, step.index);
  }
  return n;
}

void ZyCompactDoc::Materialize(ZyValue* root) {
  if (root_ != 0 && root) {
    try {
      BuildRecords(root);
    } catch (...) {
      Reset(root);  // what was built goes; the compact document stays the document
      throw;
    }
  }
  materialized_ = true;
  memberIndex_.clear();
}

void ZyCompactDoc::BuildRecords(ZyValue* root) const {
  struct Pending {
    ZyValue* record;
    Node node;
  };
  std::vector<Pending> work{{root, root_}};
  std::u16string text, key;
  while (!work.empty()) {
    const Pending p = work.back();
    work.pop_back();
    const bool object = Type(p.node) == ZyType::Object;
    const int32_t count = Count(p.node);
    for (int32_t i = 0; i < count; ++i) {
      const Node c = nodes_[p.node].start + static_cast<uint32_t>(i);
      ZyValue* record = nullptr;
      ZyValue::Payload payload{};
      switch (Type(c)) {
        case ZyType::Object: record = NewObject(p.record); break;
        case ZyType::Array: record = NewArray(p.record); break;
        case ZyType::Null: record = NewNull(p.record); break;
        case ZyType::Bool: record = NewBool(BoolValue(c), p.record); break;
        case ZyType::String: record = NewScalar(ZyType::String, payload, StringText(c, text), p.record); break;
        case ZyType::Integer: {
          const std::u16string_view token = Token(c, text);
          int64_t plain;
          payload.integer = ReadPlainInteger(token, &plain) ? plain : TextToInteger(token);
          record = NewScalar(ZyType::Integer, payload, token, p.record);
          break;
        }
        case ZyType::Double: {
          const std::u16string_view token = Token(c, text);
          payload.number = TextToDouble(token);
          record = NewScalar(ZyType::Double, payload, token, p.record);
          break;
        }
        case ZyType::Raw: record = NewRaw(Token(c, text), p.record); break;
      }
      record->parent = p.record;
      if (object) p.record->payload.table->Set(Key(c, key), record);
      else p.record->payload.list->Append(record);
      if (Type(c) == ZyType::Object || Type(c) == ZyType::Array) work.push_back({record, c});
    }
  }
}

}  // namespace qoxa::zy
