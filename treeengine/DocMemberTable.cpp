#include "treeengine/DocMemberTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace qoxa::tree {
namespace {

// Spreads the member hash (a weak, Java-style one) over the index slots.
size_t SlotOf(int32_t hash, size_t mask) {
  return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(hash)) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

// Whether the name at `start` is exactly `name` (which holds no zero byte).
bool NameIs(const DocNames& names, int32_t start, std::string_view name) { return names.At(start) == name; }

// Slots for the members in document order, skipping a name already present, so that a lookup
// always leads to the first of equal names.
std::vector<int32_t> BuildIndex(const DocNames& names, std::span<const DocMemberEntry> members) {
  std::vector<int32_t> slots(std::bit_ceil(members.size() * 2));
  const size_t mask = slots.size() - 1;
  for (size_t i = 0; i < members.size(); ++i) {
    const std::string_view name = DocMemberTable::NameAt(names, members[i].nameStart);
    for (size_t slot = SlotOf(DocMemberTable::Hash(name), mask);; slot = (slot + 1) & mask) {
      if (slots[slot] == 0) {
        slots[slot] = static_cast<int32_t>(i) + 1;
        break;
      }
      if (NameIs(names, members[static_cast<size_t>(slots[slot]) - 1].nameStart, name)) break;
    }
  }
  return slots;
}

// Calls place(i, at) for every member i, `at` being its place in bucket order (bucket 1 to 32,
// document order inside a bucket). `buckets` gives each member's bucket; without them they are
// worked out here, on the stack for small tables.
template <typename Place>
void ForEachInBucketOrder(const DocNames& names, std::span<const DocMemberEntry> members,
                          std::span<const uint8_t> buckets, Place place) {
  constexpr size_t kOnStack = 64;
  std::array<uint8_t, kOnStack> small;
  std::vector<uint8_t> large;
  if (buckets.size() != members.size()) {
    uint8_t* worked = small.data();
    if (members.size() > kOnStack) {
      large.resize(members.size());
      worked = large.data();
    }
    for (size_t i = 0; i < members.size(); ++i)
      worked[i] = static_cast<uint8_t>(DocMemberTable::BucketOf(DocMemberTable::Hash(names.At(members[i].nameStart))));
    buckets = {worked, members.size()};
  }
  // Small tables are placed by counting the members of a smaller bucket, or of the same bucket
  // before it; larger ones by a counting pass over the 32 buckets.
  if (members.size() <= 8) {
    for (size_t i = 0; i < members.size(); ++i) {
      size_t at = 0;
      for (size_t j = 0; j < members.size(); ++j) at += buckets[j] < buckets[i] || (buckets[j] == buckets[i] && j < i);
      place(i, at);
    }
    return;
  }
  std::array<size_t, DocMemberTable::kBucketCount + 1> next{};
  for (const uint8_t bucket : buckets) ++next[bucket];
  size_t offset = 0;
  for (size_t bucket = 1; bucket <= DocMemberTable::kBucketCount; ++bucket) {
    const size_t count = next[bucket];
    next[bucket] = offset;
    offset += count;
  }
  for (size_t i = 0; i < members.size(); ++i) place(i, next[buckets[i]]++);
}

}  // namespace

size_t DocMemberStore::MemoryUse() const {
  size_t bytes = entries.size() * sizeof(DocMemberEntry) + orderedNames.size() * sizeof(DocNameSpan) +
                 orderedRuns.size() * sizeof(Run) + indexedFirsts.size() * sizeof(int32_t) +
                 indexes.size() * sizeof(std::vector<int32_t>);
  for (const auto& index : indexes) bytes += index.size() * sizeof(int32_t);
  for (const auto& order : byNode) bytes += order.size() * sizeof(int32_t);
  return bytes;
}

int32_t DocMemberBucket::Find(int32_t hash, std::string_view name) const {
  for (const Entry& entry : entries_) {
    if (entry.hash == hash && entry.name == name) return entry.nodeId;
  }
  return 0;
}

int DocMemberBucket::AppendNames(std::vector<std::string>& names) const {
  for (const Entry& entry : entries_) names.push_back(entry.name);
  return static_cast<int>(entries_.size());
}

int32_t DocMemberTable::Hash(std::string_view name) {
  // h = h * 31 + byte over signed 32-bit values that wrap: unsigned arithmetic gives the same
  // bits without the undefined behaviour of a signed overflow.
  uint32_t h = 0;
  for (char c : name) {
    if (c == '\0') break;
    h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  }
  return static_cast<int32_t>(h);
}

int DocMemberTable::BucketOf(int32_t hash) {
  const int64_t magnitude = std::llabs(static_cast<int64_t>(hash));
  return static_cast<int>(magnitude % kBucketCount) + 1;
}

std::optional<std::string_view> DocNames::Decoded(int32_t start) const {
  if (start < 0) return std::nullopt;
  const auto block = static_cast<size_t>(start) >> kBlockBits;
  if (block >= firstInBlock_.size()) return std::nullopt;
  const auto from = decoded_.begin() + firstInBlock_[block];
  const auto to = block + 1 < firstInBlock_.size() ? decoded_.begin() + firstInBlock_[block + 1] : decoded_.end();
  const auto found = std::lower_bound(from, to, start,
                                      [](const DocDecodedSpan& span, int32_t at) { return span.start < at; });
  if (found == decoded_.end() || found->start != start) return std::nullopt;
  const size_t end = found + 1 != decoded_.end() ? found[1].offset : decodedBytes_.size();
  return decodedBytes_.substr(found->offset, end - found->offset);
}

namespace {

// In eight bytes read as a little-endian word, a mask with the top bit of each byte that is a
// quote, a backslash, a zero byte or from 0x80 on (above the first such byte, more bits may be
// set: only the lowest one counts).
uint64_t NotableBytes(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  auto zeroBytes = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  return zeroBytes(word) | zeroBytes(word ^ (kOnes * '"')) | zeroBytes(word ^ (kOnes * '\\')) | (word & kHigh);
}

}  // namespace

std::string_view DocNames::At(int32_t start) const {
  if (start < 0) return {};
  size_t at = static_cast<size_t>(start);
  while (at < size_) {
    // Plain ASCII eight bytes at a time, while the eight lie inside the text.
    if constexpr (std::endian::native == std::endian::little) {
      while (at + 8 <= size_) {
        uint64_t word;
        std::memcpy(&word, bytes_ + at, sizeof word);
        const uint64_t notable = NotableBytes(word);
        if (notable == 0) {
          at += 8;
          continue;
        }
        at += static_cast<size_t>(std::countr_zero(notable)) / 8;
        break;
      }
      if (at >= size_) break;
    }
    const auto c = static_cast<unsigned char>(bytes_[at]);
    if (c == '"' || c == 0) break;
    if (c == '\\') {
      // Outside a two-byte unit a backslash starts an escape: the name was decoded.
      if (const std::optional<std::string_view> decoded = Decoded(start)) return *decoded;
      break;
    }
    at += c >= 0x81 && at + 1 < size_ && bytes_[at + 1] != '\0' ? 2 : 1;
  }
  return std::string_view(bytes_ + start, std::min(at, size_) - static_cast<size_t>(start));
}

DocMemberTable DocMemberTable::Seal(DocMemberStore& store, const DocNames& names, int32_t number,
                                    std::span<const DocMemberEntry> members, std::span<const DocNameSpan> orderedNames,
                                    std::span<const uint8_t> buckets) {
  DocMemberTable table;
  table.first_ = static_cast<int32_t>(store.entries.size());
  table.count_ = static_cast<int32_t>(members.size());
  // The entries go into the store in bucket order, the order every listing wants, so that
  // listing a table is a copy: the hash of each name is worked out here, once.
  store.entries.resize(store.entries.size() + members.size());
  DocMemberEntry* placed = store.entries.data() + table.first_;
  std::vector<int32_t> byNode;
  const bool indexed = members.size() >= kIndexThreshold;
  if (indexed) byNode.resize(members.size());
  ForEachInBucketOrder(names, members, buckets, [&](size_t from, size_t at) {
    placed[at] = members[from];
    if (indexed) byNode[from] = static_cast<int32_t>(at);
  });
  if (store.keepOrder) {
    if (store.orderedRuns.size() < static_cast<size_t>(number)) store.orderedRuns.resize(static_cast<size_t>(number));
    store.orderedRuns[static_cast<size_t>(number) - 1] = {static_cast<int32_t>(store.orderedNames.size()),
                                                          static_cast<int32_t>(orderedNames.size())};
    store.orderedNames.insert(store.orderedNames.end(), orderedNames.begin(), orderedNames.end());
  }
  if (indexed) {
    store.indexedFirsts.push_back(table.first_);
    store.indexes.push_back(BuildIndex(names, table.Entries(store)));
    store.byNode.push_back(std::move(byNode));
  }
  return table;
}

size_t DocMemberTable::IndexNumber(const DocMemberStore& store) const {
  if (static_cast<size_t>(count_) < kIndexThreshold) return kNoIndex;
  const auto found = std::lower_bound(store.indexedFirsts.begin(), store.indexedFirsts.end(), first_);
  if (found == store.indexedFirsts.end() || *found != first_) return kNoIndex;
  return static_cast<size_t>(found - store.indexedFirsts.begin());
}

const DocMemberEntry* DocMemberTable::Find(const DocMemberStore& store, const DocNames& names,
                                           std::string_view name) const {
  const size_t zero = name.find('\0');  // a name ends at its first zero byte, as the hash does
  if (zero != std::string_view::npos) name = name.substr(0, zero);
  const std::span<const DocMemberEntry> members = Entries(store);
  const size_t index = IndexNumber(store);
  if (index == kNoIndex) {
    for (const DocMemberEntry& entry : members) {
      if (NameIs(names, entry.nameStart, name)) return &entry;
    }
    return nullptr;
  }
  const std::vector<int32_t>& slots = store.indexes[index];
  const size_t mask = slots.size() - 1;
  for (size_t slot = SlotOf(Hash(name), mask);; slot = (slot + 1) & mask) {
    if (slots[slot] == 0) return nullptr;
    const DocMemberEntry& entry = members[static_cast<size_t>(slots[slot]) - 1];
    if (NameIs(names, entry.nameStart, name)) return &entry;
  }
}

int DocMemberTable::Names(const DocMemberStore& store, const DocNames& source, int32_t table,
                          std::vector<std::string>& names) const {
  if (store.keepOrder) {
    names.clear();
    if (table < 1 || static_cast<size_t>(table) > store.orderedRuns.size()) return 0;
    const DocMemberStore::Run run = store.orderedRuns[static_cast<size_t>(table) - 1];
    names.reserve(static_cast<size_t>(run.count));
    for (int32_t i = 0; i < run.count; ++i) {
      const DocNameSpan& span = store.orderedNames[static_cast<size_t>(run.first + i)];
      names.emplace_back(source.At(span.start).substr(0, static_cast<size_t>(span.length)));
    }
    return run.count;
  }
  for (const DocMemberEntry& entry : Entries(store)) names.emplace_back(NameAt(source, entry.nameStart));
  return count_;
}

std::span<const DocMemberEntry> DocMemberTable::BucketOrder(const DocMemberStore& store) const {
  return Entries(store);
}

DocMemberBucket DocMemberTable::Bucket(const DocMemberStore& store, const DocNames& names, int number) const {
  DocMemberBucket bucket;
  for (const DocMemberEntry& entry : Entries(store)) {
    const std::string_view name = NameAt(names, entry.nameStart);
    const int32_t hash = Hash(name);
    if (BucketOf(hash) == number) bucket.Add(hash, name, entry.nodeId);
  }
  return bucket;
}

const DocMemberEntry* DocMemberTable::EntryOf(const DocMemberStore& store, int32_t nodeId) const {
  const std::span<const DocMemberEntry> members = Entries(store);
  const size_t index = IndexNumber(store);
  if (index == kNoIndex) {
    for (const DocMemberEntry& entry : members) {
      if (entry.nodeId == nodeId) return &entry;
    }
    return nullptr;
  }
  // The members in document order, where their node ids rise.
  const std::vector<int32_t>& byNode = store.byNode[index];
  const auto found = std::lower_bound(byNode.begin(), byNode.end(), nodeId, [&](int32_t at, int32_t id) {
    return members[static_cast<size_t>(at)].nodeId < id;
  });
  if (found == byNode.end() || members[static_cast<size_t>(*found)].nodeId != nodeId) return nullptr;
  return &members[static_cast<size_t>(*found)];
}

}  // namespace qoxa::tree
