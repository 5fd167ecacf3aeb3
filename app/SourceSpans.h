#pragma once
// Where the values of the tree document stand in the source text it read: each value's text as
// the user sees it (a string with its quotes and escapes as written, a container from its
// bracket to the closing one), and which value holds a place in the text.
//
// Scalars carry their positions in the document. Containers do not: a pass over the source text
// finds their brackets, the k-th opening bracket outside strings and comments being the k-th
// container of the document (both are in document order), up to where the document stopped
// reading. The pass goes only as far as the questions need (the value of an item near the start
// of a big text costs a few bytes of it, not a pass over all of it) and goes on from there for
// later ones; so do the line and column checkpoints. Every question gets the same text, which
// the document read (the window's view of its source box: no copy), and the answers are those of
// one whole pass. The spans are asked from one thread at a time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/WindowServices.h"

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
  // For the text `document` read, of `length` bytes; every question passes that text, byte for
  // byte, as `source` (the document unescapes strings in its own copy, so its copy cannot tell
  // where a string ends). The document must outlive the spans.
  SourceSpans(const tree::JsonDoc& document, size_t length);

  // The text of node `node`'s value; nothing for a node the document does not hold.
  std::optional<SourceSpan> SpanOf(int node, std::string_view source) const;
  // The innermost value whose text holds `offset` (its end counted in, so a caret just after a
  // value is in it); on a member's name, that member's value. 0 when none does.
  int InnermostAt(size_t offset, std::string_view source) const;
  // The container whose text holds the value of `node`; 0 for the first value (or none).
  int ParentOf(int node, std::string_view source) const;
  // The line and column of an offset, counted from the nearest place kept (see PlacesUpTo).
  TextPlace PlaceOf(size_t offset, std::string_view source) const;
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

  // The pass for brackets, where the last question left it.
  struct BracketScan {
    bool started = false;
    bool done = false;
    size_t at = 0;              // the next byte to read
    size_t limit = 0;           // where the document stopped reading
    int32_t lastNode = 0;       // the container node given to the last opening bracket
    std::vector<int32_t> open;  // indexes of the containers not yet closed
  };
  static constexpr uint32_t kNotClosedYet = 0;

  // Goes on with the pass until the container of node `node` is open (or the pass ends).
  void ScanUntilOpened(std::string_view source, int node) const;
  // Goes on with the pass until the container at `index` is closed (or the pass ends).
  void ScanUntilClosed(std::string_view source, size_t index) const;
  void ScanAll(std::string_view source) const { ScanUntilOpened(source, INT32_MAX); }
  // The pass itself: stops once `stop` is true after a bracket, or at the end.
  template <typename Stop>
  void Scan(std::string_view source, Stop stop) const;
  // The checkpoints up to the last one at or before `offset`.
  void PlacesUpTo(std::string_view source, size_t offset) const;
  // Where the value starts: the quote of a string, the bracket of a container.
  std::optional<size_t> StartOf(int node, std::string_view source) const;
  const Container* ContainerOf(int node, std::string_view source) const;
  // The innermost container whose text holds `offset` among `index` and its ancestors.
  int32_t EnclosingFrom(int32_t index, size_t offset) const;
  int MemberNamedAt(const Container& object, size_t offset, std::string_view source) const;

  const tree::JsonDoc* document_ = nullptr;
  size_t length_ = 0;  // of the source text
  // Filled as far as the questions so far needed (see the top of the file).
  mutable BracketScan scan_;
  mutable std::vector<Container> containers_;  // in document order
  mutable std::vector<Checkpoint> places_;     // in the order of the text
  mutable bool placesDone_ = false;
};

}  // namespace qoxa::app
