#pragma once
// An object's member names mapped to node ids.
//
// The listing order is observable and kept exactly: with keepOrder 0 names come by bucket
// (bucket = |Hash| mod 32 + 1, buckets 1..32), inside a bucket in document order. The storage
// is not 32 buckets, though. All member tables of a document share one store of entries
// {name position, node id}; a table is a run of it, put in bucket order once when the table is
// sealed, so an object costs memory in proportion to its members and listing it is a copy.
// Tables from kIndexThreshold members on also get an open-addressing index, so that a lookup
// by name does not scan, and their entries' document order, for a lookup by node.
//
// Names are not copied: an entry holds the position of its name in the document's text, and the
// hash is worked out from the name when it is needed. Operations that compare or list names are
// given a DocNames, which finds a name from its position: a span of the text up to its closing
// quote (or a zero byte), or for a name that escapes changed, its decoded bytes kept apart.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qoxa::tree {

// One bound member: where its name starts in the text and the node of its value.
struct DocMemberEntry {
  int32_t nameStart = 0;
  int32_t nodeId = 0;
};

struct DocNameSpan {
  int32_t start = 0;
  int32_t length = 0;
};

// A string of the text whose escapes changed it: where its content starts in the text, and where
// its decoded bytes start in the document's side buffer. They run up to where the next span's
// start, the last span's up to the end the side buffer's spans have.
struct DocDecodedSpan {
  int32_t start = 0;
  uint32_t offset = 0;
};

// The member names of a document, found by where they start in its text (`bytes[start]` is
// a name's first byte). A name without escapes is read from the text: it ends at its closing
// quote, or at a zero byte (a byte from 0x81 on takes the byte after it along, as the reader
// does); a name with escapes is looked up among the decoded spans (sorted by start). The text
// must hold a zero byte or a quote after every name.
class DocNames {
 public:
  // A text whose names end at a quote or a zero byte, no name with escapes.
  DocNames(std::string_view text) : bytes_(text.data()), size_(text.size()) {}   // NOLINT: implicit
  DocNames(const std::string& text) : DocNames(std::string_view(text)) {}  // NOLINT: implicit
  // `decodedBytes` ends where the last decoded span ends.
  // `firstInBlock[b]`: the first decoded span that starts at or after position b * kBlock (one
  // per block up to the last span's), so that a lookup searches only the spans of one block.
  static constexpr int kBlockBits = 12;
  DocNames(const char* bytes, size_t size, std::span<const DocDecodedSpan> decoded, std::string_view decodedBytes,
           std::span<const uint32_t> firstInBlock)
      : bytes_(bytes), size_(size), decoded_(decoded), decodedBytes_(decodedBytes), firstInBlock_(firstInBlock) {}
  std::string_view At(int32_t start) const;
  // The decoded bytes of the string that starts at `start`; nullopt when it has none.
  std::optional<std::string_view> Decoded(int32_t start) const;

 private:
  const char* bytes_;
  size_t size_;
  std::span<const DocDecodedSpan> decoded_;
  std::string_view decodedBytes_;
  std::span<const uint32_t> firstInBlock_;
};

// What the member tables of one document share.
struct DocMemberStore {
  struct Run {
    int32_t first = 0;
    int32_t count = 0;
  };
  std::vector<DocMemberEntry> entries;  // bound members, table after table
  // With keepOrder: every begun name in document order, and each table's run of them (by table
  // number); the document sets keepOrder for all its tables at once.
  bool keepOrder = false;
  std::vector<DocNameSpan> orderedNames;
  std::vector<Run> orderedRuns;
  // The indexes of the large tables, by the table's first entry (rising, as tables are sealed
  // in the order of their entries); slot = entry number in the table + 1, 0 = empty. byNode
  // holds each large table's entry numbers in document order.
  std::vector<int32_t> indexedFirsts;
  std::vector<std::vector<int32_t>> indexes;
  std::vector<std::vector<int32_t>> byNode;
  size_t MemoryUse() const;
};

// One bucket of a member table: entries in the order they were added.
class DocMemberBucket {
 public:
  struct Entry {
    int32_t hash = 0;
    std::string name;
    int32_t nodeId = 0;
  };
  void Add(int32_t hash, std::string_view name, int32_t nodeId) {
    entries_.push_back({hash, std::string(name), nodeId});
  }
  // The first entry with that hash and exactly that name (case-sensitive); 0 when none.
  int32_t Find(int32_t hash, std::string_view name) const;
  int AppendNames(std::vector<std::string>& names) const;
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

class DocMemberTable {
 public:
  static constexpr int kBucketCount = 32;
  static constexpr size_t kIndexThreshold = 16;

  // h = h * 31 + b over the bytes up to the first zero, each byte signed, wrapping at 32 bits.
  static int32_t Hash(std::string_view name);
  // |hash| mod 32 + 1, the absolute value taken without overflow.
  static int BucketOf(int32_t hash);
  // The name that starts at `start` in the text.
  static std::string_view NameAt(const DocNames& names, int32_t start) { return names.At(start); }

  // Appends finished table number `table` (1-based) to the store: its bound members (given in
  // document order, stored in bucket order) and, with the store's keepOrder, every name begun
  // in it (bound or not) in document order. `buckets`, when given, holds each member's bucket
  // (the reader works it out while the name is at hand); else they are worked out here.
  static DocMemberTable Seal(DocMemberStore& store, const DocNames& names, int32_t table,
                             std::span<const DocMemberEntry> members, std::span<const DocNameSpan> orderedNames,
                             std::span<const uint8_t> buckets = {});

  // The entry of the first member with that name; nullptr when none.
  const DocMemberEntry* Find(const DocMemberStore& store, const DocNames& names, std::string_view name) const;
  // Appends the names (bucket order, or with keepOrder the names of table `table` in document
  // order, replacing what names held) and returns how many.
  int Names(const DocMemberStore& store, const DocNames& source, int32_t table, std::vector<std::string>& names) const;
  // The table's entries in bucket order (bucket 1 to 32, document order inside a bucket).
  std::span<const DocMemberEntry> BucketOrder(const DocMemberStore& store) const;
  // A copy of one bucket (1..32) as the bucket order sees it.
  DocMemberBucket Bucket(const DocMemberStore& store, const DocNames& names, int number) const;
  // The entry whose value is node `nodeId`; nullptr when none.
  const DocMemberEntry* EntryOf(const DocMemberStore& store, int32_t nodeId) const;
  int32_t Count() const { return count_; }

 private:
  std::span<const DocMemberEntry> Entries(const DocMemberStore& store) const {
    return {store.entries.data() + first_, static_cast<size_t>(count_)};
  }
  static constexpr size_t kNoIndex = ~size_t{0};
  // Which of the store's indexes is this table's; kNoIndex for a table that is scanned.
  size_t IndexNumber(const DocMemberStore& store) const;

  int32_t first_ = 0;
  int32_t count_ = 0;
};

}  // namespace qoxa::tree
