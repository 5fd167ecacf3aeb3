/*
 * Reads and builds the compact document. Node 0 stands for none. Spans of the GB18030 text are
 * converted to UTF-16 on each read, then trimmed and unescaped. A check tells whether a span's
 * bytes can be written out unchanged. Members are found by key, and paths are resolved from the
 * root. Lookups in a wide Object build a hash table of member positions on first use and keep it
 * in memberIndex_ until Materialize or Discard clears it. Materialize turns the nodes into
 * records, after which the records answer and the nodes are left unread.
 */
#include "zyengine/ZyCompact.h"

#include <bit>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Gb18030Tables.h"
#include "platform/Simd.h"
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

// The smallest power of two, at least 16, that is at least twice the member count, so a table is
// at most half full and every probe reaches an empty slot: 17 members need 34, so 64 slots.
size_t IndexSizeFor(int32_t members) {
  size_t size = 16;
  while (size < static_cast<size_t>(members) * 2) size *= 2;
  return size;
}

}  // namespace

ZyCompactDoc::ZyCompactDoc(std::string_view text, std::shared_ptr<const void> owner, bool decodeUnicode)
    : text_(text), owner_(std::move(owner)), decodeUnicode_(decodeUnicode) {
  // Node 0 stays empty so that 0 can answer none, and Discard keeps it.
  nodes_.push_back({});  // node 0: none
}

ZyCompactDoc::Node ZyCompactDoc::AddChildren(ZyPagedArray<ZyNode>& from, size_t start) {
  constexpr size_t kPiece = size_t{1} << 16;
  const size_t count = from.size() - start;
  const size_t first = nodes_.Extend(count);
  // Copying from the back lets `from` shrink behind each piece: 150000 children go as 65536 at
  // 84464, then 65536 at 18928, then 18928 at 0, with TruncateAndRelease after each one handing
  // back the pages already copied.
  for (size_t left = count; left > 0;) {
    const size_t piece = left < kPiece ? left : kPiece;
    left -= piece;
    std::memcpy(&nodes_[first + left], from.data() + start + left, piece * sizeof(ZyNode));
    from.TruncateAndRelease(start + left);
  }
  return static_cast<Node>(first);
}

void ZyCompactDoc::Discard() {
  // Keeps node 0 and the pages for a later parse; the member tables refer to the dropped nodes, so
  // they go.
  nodes_.Truncate(1);
  memberIndex_.clear();
  root_ = 0;
}

std::u16string_view ZyCompactDoc::Converted(ZySpan span, std::u16string& buffer) const {
  // A GB18030 character of one or two bytes gives one UTF-16 unit and one of four bytes at most
  // two, so span.length units always suffice; the buffer only grows and is reused across calls.
  if (buffer.size() < span.length) buffer.resize(span.length);
  const size_t units = platform::Gb18030ToUtf16Into(text_.substr(span.start, span.length), buffer.data());
  return {buffer.data(), units};
}

std::u16string_view ZyCompactDoc::StringText(Node n, std::u16string& buffer) const {
  const std::u16string_view text = Converted({nodes_[n].start, nodes_[n].length}, buffer);
  // Text without a backslash needs no unescaping; otherwise it is unescaped in the buffer and
  // viewed at the shorter length UnescapeInPlace answers.
  if (text.find(u'\\') == std::u16string_view::npos) return text;
  return {buffer.data(), UnescapeInPlace(buffer.data(), text.size(), decodeUnicode_)};
}

std::u16string_view ZyCompactDoc::Token(Node n, std::u16string& buffer) const {
  return TrimSpace(Converted({nodes_[n].start, nodes_[n].length}, buffer));
}

std::u16string_view ZyCompactDoc::KeyText(ZySpan span, std::u16string& buffer) const {
  const std::u16string_view key = TrimSpace(Converted(span, buffer));
  if (key.find(u'\\') == std::u16string_view::npos) return key;
  // TrimSpace may start the key after leading spaces, so the writable pointer is taken at the same
  // offset in the buffer.
  char16_t* first = buffer.data() + (key.data() - buffer.data());
  return {first, UnescapeInPlace(first, key.size(), decodeUnicode_)};
}

std::optional<std::string_view> ZyCompactDoc::BytesWrittenAsThey(ZySpan span, Written form, bool trimmed) const {
  const std::string_view bytes = text_.substr(span.start, span.length);
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  // A trimmed span with space at either end loses it when read, so its bytes cannot stand for its
  // text.
  if (trimmed && !bytes.empty() && (space(bytes.front()) || space(bytes.back()))) return std::nullopt;
  const platform::Gb18030Tables& tables = platform::Gb18030();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0; i < bytes.size();) {
#if QOXA_SSE2
    // Runs of plain ASCII 16 bytes at a time; anything else (high bytes too) one by one below.
    while (i + 16 <= bytes.size()) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const auto eq = [&](char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
      // The compare is signed, so bytes from 0x80 up count as below 0x20; the chunk stops at the
      // first control, DEL, high, quote, slash or backslash byte, countr_zero gives its offset,
      // and the scalar code below decides it.
      const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(chunk, _mm_set1_epi8(0x20)), eq(0x7F)),
                                           _mm_or_si128(eq('"'), _mm_or_si128(eq('/'), eq('\\'))));
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
      if (mask != 0) {
        i += static_cast<size_t>(std::countr_zero(mask));
        break;
      }
      i += 16;
    }
    // Every byte up to the end was plain ASCII in whole chunks.
    if (i == bytes.size()) break;
#endif
    const unsigned c = p[i];
    if (c < 0x80) {
      // A bare token is written as it is, so any ASCII byte in it is kept.
      if (form == Written::Token) {
        ++i;
        continue;
      }
      if (c == '\\' && form == Written::QuotedEscaped && i + 1 < bytes.size() &&
          std::string_view("\"\\/bfnrt").find(static_cast<char>(p[i + 1])) != std::string_view::npos) {
        i += 2;
        continue;
      }
      if (c < 0x20 || c == '"' || c == '/' || c == '\\') return std::nullopt;
      ++i;
      continue;
    }
    // A lead byte at the very end has no second byte, so the span does not end on a whole
    // character.
    if (i + 1 == bytes.size()) return std::nullopt;
    const uint16_t unit = platform::TwoByteUnit(tables, c, p[i + 1]);
    // The two bytes are kept only when they map to a unit and that unit's own encoding gives the
    // same two bytes back.
    if (unit == 0 || tables.encodeBmp[unit] != (c << 8 | p[i + 1])) return std::nullopt;
    i += 2;
  }
  return bytes;
}

ZyCompactDoc::Node ZyCompactDoc::FindMember(Node object, std::u16string_view key) const {
  // Anything but an Object, none included, has no members.
  if (object == 0 || Type(object) != ZyType::Object) return 0;
  const int32_t count = Count(object);
  const Node first = nodes_[object].start;
  std::u16string buffer;
  // Up to 16 members are compared key by key, converting each, and the first equal key wins.
  if (count <= kIndexedMembers) {
    for (Node m = first; m < first + static_cast<uint32_t>(count); ++m)
      if (Key(m, buffer) == key) return m;
    return 0;
  }
  // memberIndex_ is mutable: the first lookup in a wide Object fills its table, and later lookups
  // reuse it.
  auto [entry, made] = memberIndex_.try_emplace(object);
  std::vector<uint32_t>& index = entry->second;
  const size_t mask = IndexSizeFor(count) - 1;
  if (made) {
    index.assign(mask + 1, 0);
    for (int32_t i = 0; i < count; ++i) {
      size_t slot = CompactKeyHash(Key(first + static_cast<uint32_t>(i), buffer)) & mask;
      while (index[slot]) slot = (slot + 1) & mask;
      // Slots hold the position + 1, so 0 marks an empty slot and ends a probe.
      index[slot] = static_cast<uint32_t>(i) + 1;
    }
  }
  // Linear probing from the key's hash; each slot met is confirmed by comparing its converted key.
  for (size_t slot = CompactKeyHash(key) & mask; index[slot]; slot = (slot + 1) & mask) {
    const Node member = first + index[slot] - 1;
    if (Key(member, buffer) == key) return member;
  }
  return 0;
}

ZyCompactDoc::Node ZyCompactDoc::Resolve(std::u16string_view path) const {
  Node n = root_;
  for (const ZyPathStep& step : TokenizePath(path)) {
    // Once a step finds nothing, the rest of the path is skipped and none is answered.
    if (n == 0) break;
    // A key step on an Array and an index out of range both give none.
    n = step.kind == ZyPathStep::kKey ? FindMember(n, step.key) : Child(n, step.index);
  }
  return n;
}

void ZyCompactDoc::Materialize(ZyValue* root) {
  // Without a root or a target there is nothing to build, and the document is still marked
  // materialized.
  if (root_ != 0 && root) {
    try {
      BuildRecords(root);
    } catch (...) {
      Reset(root);  // what was built goes; the compact document stays the document
      throw;
    }
  }
  // Reached only when building succeeded: on a throw the flag stays false and the nodes keep
  // answering.
  materialized_ = true;
  memberIndex_.clear();
}

void ZyCompactDoc::BuildRecords(ZyValue* root) const {
  struct Pending {
    ZyValue* record;
    Node node;
  };
  // An explicit stack of containers still to fill keeps deep nesting off the call stack; each
  // container's children are still added in order, since one pass of the loop handles all of them.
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
          // Tokens that ReadPlainInteger can read take that path and the rest go through
          // TextToInteger; the token text is passed to NewScalar either way.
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
      // Object children go into the table under their unescaped keys, and Array children are
      // appended in order.
      if (object) p.record->payload.table->Set(Key(c, key), record);
      else p.record->payload.list->Append(record);
      // Containers are filled later from the work stack, once the record that holds them exists.
      if (Type(c) == ZyType::Object || Type(c) == ZyType::Array) work.push_back({record, c});
    }
  }
}

}  // namespace qoxa::zy
