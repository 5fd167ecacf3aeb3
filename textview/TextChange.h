#pragma once
// One change of a text: bytes [from, from + removed) of the text before became bytes
// [from, from + inserted) of the text after.
#include <algorithm>
#include <cstddef>

namespace qoxa::textview {

struct TextChange {
  size_t from = 0;
  size_t removed = 0;
  size_t inserted = 0;
};

// One change that covers `first` and then `second` (made on the text `first` left).
inline TextChange Compose(const TextChange& first, const TextChange& second) {
  const size_t from = std::min(first.from, second.from);
  const size_t middleEnd = std::max(first.from + first.inserted, second.from + second.removed);
  const size_t oldEnd = middleEnd - first.inserted + first.removed;
  const size_t newEnd = middleEnd - second.removed + second.inserted;
  return {from, oldEnd - from, newEnd - from};
}

// Where an offset of the text before lies in the text after: offsets before the change stay,
// offsets after it move with the text, offsets inside it go to `inside`.
inline size_t MapThrough(const TextChange& change, size_t offset, size_t inside) {
  if (offset <= change.from) return offset;
  if (offset >= change.from + change.removed) return offset - change.removed + change.inserted;
  return inside;
}

}  // namespace qoxa::textview
