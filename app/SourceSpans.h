#pragma once
// Where the values of the tree document stand in the source text it read: each value's text as
// the user sees it (a string with its quotes and escapes as written, a container from its
// bracket to the closing one), and which value holds a place in the text.
//
// Scalars carry their positions in the document. Containers do not: one pass over the source
// text finds their brackets, the k-th opening bracket outside strings and comments being the k-th
// container of the document (both are in document order), up to where the document stopped
// reading. The pass is made once, when the spans are built; later questions read only the bytes
// they need through a TextReader over the same text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/WindowServices.h"
#include "app/text/EscapeDecoding.h"

namespace qoxa::tree {
class JsonDoc;
}

namespace qoxa::app {

// Bytes [from, to) of the source text.
struct SourceSpan {
  size_t from = 0;
  size_t to = 0;
  bool operator==(const SourceSpan&) const = default;
};

class SourceSpans {
 public:
  SourceSpans() = default;
  // `source` is the text `document` read, byte for byte (the document unescapes strings in its
  // own copy, so its copy cannot tell where a string ends). The document must outlive the spans.
  SourceSpans(const tree::JsonDoc& document, std::string_view source);

  // The text of node `node`'s value; nothing for a node the document does not hold. `read`
  // reads the source text.
  std::optional<SourceSpan> SpanOf(int node, const TextReader& read) const;
  // The innermost value whose text holds `offset` (its end counted in, so a caret just after a
  // value is in it); on a member's name, that member's value. 0 when none does.
  int InnermostAt(size_t offset, const TextReader& read) const;
  // The container whose text holds the value of `node`; 0 for the first value (or none).
  int ParentOf(int node) const;
  // The line and column of an offset, counted from the nearest place kept (see FindPlaces).
  TextPlace PlaceOf(size_t offset, const TextReader& read) const;
  // Bytes held (for measurements).
  size_t MemoryBytes() const {
    return containers_.capacity() * sizeof(Container) + places_.capacity() * sizeof(Checkpoint);
  }

 private:
  struct Container {
    int32_t node = 0;
    uint32_t open = 0;    // the bracket
    uint32_t close = 0;   // just after the closing bracket; the text's end when it has none
    int32_t parent = -1;  // the index of the enclosing container
  };

  static constexpr size_t kPlaceStep = size_t{1} << 16;
  struct Checkpoint {
    size_t offset = 0;
    TextPlace place;
  };

  void FindBrackets(std::string_view source);
  void FindPlaces(std::string_view source);
  // Where the value starts: the quote of a string, the bracket of a container.
  std::optional<size_t> StartOf(int node) const;
  const Container* ContainerOf(int node) const;
  // The innermost container whose text holds `offset` among `index` and its ancestors.
  int32_t EnclosingFrom(int32_t index, size_t offset) const;
  int MemberNamedAt(const Container& object, size_t offset, const TextReader& read) const;

  const tree::JsonDoc* document_ = nullptr;
  size_t length_ = 0;                  // of the source text
  std::vector<Container> containers_;  // in document order
  std::vector<Checkpoint> places_;     // in the order of the text
};

}  // namespace qoxa::app
