#pragma once
// A parsed document kept small: one 16-byte node per value that reads the parsed text where it
// lies (keys, strings and number tokens are spans of that text, made UTF-16 only when read), and
// the children of every container side by side in the one node array (a container names its first
// child and their count). A document of a big text costs less than twice the text instead of
// eight times, and parsing it allocates nothing per value.
//
// The scanner builds it (ParseCompact in ZyScanner.h). The handle answers the queries that only
// read (path, type, count, writing) from it, and turns it into records (Materialize) before
// anything else: the records are then the document, and the nodes are left unread.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/VirtualMemory.h"
#include "zyengine/ZyType.h"

namespace qoxa::zy {

struct ZyValue;

// A growing array of plain values: small in the heap, from kMappedFrom on in page mappings, where
// it grows without copying its elements where the system can move pages (Linux), so a big
// document never holds an old and a new array at once, and gives back the pages it no longer
// needs.
template <class T>
class ZyPagedArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  ZyPagedArray() = default;
  ~ZyPagedArray() { Clear(); }
  ZyPagedArray(const ZyPagedArray&) = delete;
  ZyPagedArray& operator=(const ZyPagedArray&) = delete;

  size_t size() const { return size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  const T* data() const { return data_; }
  T* data() { return data_; }

  size_t push_back(const T& value) {
    if (size_ == capacity_) Grow(size_ + 1);
    data_[size_] = value;
    return size_++;
  }
  // Makes the array n values longer without writing them (their pages become present as they are
  // written); answers where they start.
  size_t Extend(size_t n) {
    if (size_ + n > capacity_) Grow(size_ + n);
    const size_t at = size_;
    size_ += n;
    return at;
  }
  // Keeps the first n values (n ≤ size()); the pages stay mapped.
  void Truncate(size_t n) { size_ = n; }
  // The same, giving the pages past them back to the system once they are many.
  void TruncateAndRelease(size_t n) {
    size_ = n;
    if (!mapped_) return;
    const size_t keep = (n * sizeof(T) + kReleaseStep - 1) / kReleaseStep * kReleaseStep + kReleaseStep;
    if (capacity_ * sizeof(T) <= keep) return;
    if (void* kept = platform::GrowPages(data_, capacity_ * sizeof(T), keep)) {
      data_ = static_cast<T*>(kept);
      capacity_ = keep / sizeof(T);
    }
  }
  void Clear() {
    if (mapped_) platform::UnmapPages(data_, capacity_ * sizeof(T));
    else std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
    mapped_ = false;
  }

 private:
  // Sizes double from kFirstBytes, so that kMappedFrom and every mapped size are whole pages.
  static constexpr size_t kFirstBytes = 1024;
  static constexpr size_t kMappedFrom = size_t{1} << 20;
  static constexpr size_t kReleaseStep = kMappedFrom;
  void Grow(size_t needed) {
    size_t capacity = capacity_ ? capacity_ : kFirstBytes / sizeof(T);
    while (capacity < needed) capacity *= 2;
    const size_t bytes = capacity * sizeof(T);
    void* grown;
    if (bytes < kMappedFrom) {
      grown = std::realloc(data_, bytes);
    } else if (!mapped_) {
      grown = platform::MapPages(bytes, platform::PagesPresent::OnFirstUse);
      if (grown) {
        if (size_) std::memcpy(grown, data_, size_ * sizeof(T));
        std::free(data_);
        mapped_ = true;
      }
    } else {
      grown = platform::GrowPages(data_, capacity_ * sizeof(T), bytes);
    }
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool mapped_ = false;
};

// A span of the parsed text: where it starts and how many bytes it holds.
struct ZySpan {
  uint32_t start = 0;
  uint32_t length = 0;
};

// One value. The type takes the top three bits of keyBits (type + 1), the member's key length
// the rest.
struct ZyNode {
  uint32_t start = 0;   // a String's or a bare token's span; a container's first child
  uint32_t length = 0;  // that span's length; a container's child count; a Bool's value
  uint32_t keyStart = 0;
  uint32_t keyBits = 0;

  static constexpr uint32_t kKeyLengthLimit = (uint32_t{1} << 29) - 1;
  ZyType Type() const { return static_cast<ZyType>(static_cast<int32_t>(keyBits >> 29) - 1); }
  void SetType(ZyType type) {
    keyBits = (keyBits & kKeyLengthLimit) | (static_cast<uint32_t>(static_cast<int32_t>(type) + 1) << 29);
  }
  ZySpan Key() const { return {keyStart, keyBits & kKeyLengthLimit}; }
  // Answers false when the key is too long to be kept here.
  bool SetKey(ZySpan key) {
    if (key.length > kKeyLengthLimit) return false;
    keyStart = key.start;
    keyBits = (keyBits & ~kKeyLengthLimit) | key.length;
    return true;
  }
};
static_assert(sizeof(ZyNode) == 16);

class ZyCompactDoc {
 public:
  using Node = uint32_t;  // a node's number; 0 is none
  // The text must stay as it is while the document lives; `owner` keeps it alive.
  ZyCompactDoc(std::string_view text, std::shared_ptr<const void> owner, bool decodeUnicode);
  ZyCompactDoc(const ZyCompactDoc&) = delete;
  ZyCompactDoc& operator=(const ZyCompactDoc&) = delete;

  // Texts of 4 GiB and more are parsed into records.
  static bool Holds(std::string_view text) { return text.size() < (uint64_t{1} << 32); }

  Node Root() const { return root_; }
  ZyType Type(Node n) const { return nodes_[n].Type(); }
  int32_t Count(Node n) const {
    const ZyType t = Type(n);
    return t == ZyType::Array || t == ZyType::Object ? static_cast<int32_t>(nodes_[n].length) : 0;
  }
  // The element at index of an Array or the member at that position of an Object, else none.
  Node Child(Node n, int32_t index) const {
    if (index < 0 || index >= Count(n)) return 0;
    return nodes_[n].start + static_cast<uint32_t>(index);
  }
  bool BoolValue(Node n) const { return nodes_[n].length != 0; }
  // A member's key; a String's content; the text form of a Double, Integer or Raw (its token).
  // Each is written into `buffer` and viewed there.
  std::u16string_view Key(Node n, std::u16string& buffer) const { return KeyText(nodes_[n].Key(), buffer); }
  std::u16string_view StringText(Node n, std::u16string& buffer) const;
  std::u16string_view Token(Node n, std::u16string& buffer) const;
  // The key text of a span as the scanner reads it: converted, trimmed, then unescaped.
  std::u16string_view KeyText(ZySpan span, std::u16string& buffer) const;
  // How a span's text is written: a token as it is, a String's content or a key between quotes,
  // with escapes or without.
  enum class Written { Token, Quoted, QuotedEscaped };
  // The bytes of a String's content, a token or a key (`trimmed`) when writing its text gives
  // them back as they are, else none: two-byte characters that convert back to themselves and
  // ASCII that reads and is written the same (quoted: printable, and no quote, slash or backslash
  // but for the escapes written back as they were read, \" \\ \/ \b \f \n \r \t); a trimmed
  // span's ends hold no space.
  std::optional<std::string_view> BytesWrittenAsThey(ZySpan span, Written form, bool trimmed) const;
  ZySpan ValueSpan(Node n) const { return {nodes_[n].start, nodes_[n].length}; }
  // The bytes of a key span that is its own text (printable ASCII without a backslash, no space
  // at its ends), else none.
  std::optional<std::string_view> PlainKey(ZySpan span) const {
    const std::string_view bytes = text_.substr(span.start, span.length);
    if (!bytes.empty() && (bytes.front() == ' ' || bytes.back() == ' ')) return std::nullopt;
    for (const char c : bytes)
      if (c < 0x20 || c > 0x7E || c == '\\') return std::nullopt;
    return bytes;
  }
  bool SameKeySpans(ZySpan a, ZySpan b) const {
    return a.length == b.length && std::memcmp(text_.data() + a.start, text_.data() + b.start, a.length) == 0;
  }

  Node FindMember(Node object, std::u16string_view key) const;
  // Follows a zy path from the root; none when a step finds nothing.
  Node Resolve(std::u16string_view path) const;

  // Whether the records are the document now.
  bool Materialized() const { return materialized_; }
  // Builds the records of the root's children under `root` (an empty container of the root's type).
  void Materialize(ZyValue* root);

  // Building, for the scanner.
  Node AddNode(const ZyNode& node) { return static_cast<Node>(nodes_.push_back(node)); }
  ZyNode& At(Node n) { return nodes_[n]; }
  const ZyNode& At(Node n) const { return nodes_[n]; }
  // Moves the nodes of `from` from `start` on to the end of the document, side by side (the
  // children of a container), and answers the first one's number. They are copied from the end a
  // piece at a time, with `from` giving back its pages behind the copy, so that a wide container's
  // children are never held twice.
  Node AddChildren(ZyPagedArray<ZyNode>& from, size_t start);
  void SetRoot(Node n) { root_ = n; }
  // Empties the document (a failed parse) without giving its pages back: only the none node stays.
  void Discard();
  // The records are the document from now on, without building them (they were parsed again).
  void Abandon() { materialized_ = true; }
  size_t NodeCount() const { return nodes_.size(); }

 private:
  std::u16string_view Converted(ZySpan span, std::u16string& buffer) const;
  void BuildRecords(ZyValue* root) const;

  std::string_view text_;
  std::shared_ptr<const void> owner_;
  bool decodeUnicode_;
  bool materialized_ = false;
  Node root_ = 0;
  ZyPagedArray<ZyNode> nodes_;
  // The member tables of wide Objects, made by their first lookup: slots of member positions + 1
  // by key hash.
  mutable std::unordered_map<Node, std::vector<uint32_t>> memberIndex_;
};

// The hash of a key the compact document uses for its member tables.
inline uint32_t CompactKeyHash(std::u16string_view key) {
  uint32_t h = 2166136261u;
  for (const char16_t unit : key) h = (h ^ unit) * 16777619u;
  return h;
}
// The same of ASCII bytes, hashed as the units they convert to.
inline uint32_t CompactKeyHash(std::string_view ascii) {
  uint32_t h = 2166136261u;
  for (const char byte : ascii) h = (h ^ static_cast<unsigned char>(byte)) * 16777619u;
  return h;
}

}  // namespace qoxa::zy
