#pragma once
// The common core of the two support-library stand-ins (CometJson and the e2ee list and
// key-value table): a strict JSON document read in its GB18030 text, the walk along an access
// path, and the text rules for the value found.
//
// The text is validated once by a grammar check over its GB18030 bytes (RFC 8259, white space
// around the value allowed), which takes no memory; the document reads values from the text where
// it is (number tokens as written) and decodes a name or a string only when a walk compares it or
// a value is written. Outside strings a strict text holds only ASCII; inside them a character's
// later bytes may look like ASCII (a backslash, a bracket), never like a quote. An index of
// container ends, built in one pass at load time, lets a walk step over a sibling container in
// constant time, so a query costs the number of siblings passed on the way, never the document's
// size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qoxa::platform {
class ProgressStep;
}

namespace qoxa::standins {
struct StrictJsonShape;
}

namespace qoxa::standins::detail {

class StrictJsonText {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // The document of a GB18030 text, or nullptr when the text is not one strict JSON value.
  // A cancel of `step`, looked at between its passes over the text, answers nullptr too.
  // Load keeps a copy of the text; LoadShared reads the caller's text, which `owner` keeps alive
  // and unchanged for as long as the document lives.
  static std::shared_ptr<const StrictJsonText> Load(std::string_view gb18030,
                                                    const platform::ProgressStep* step = nullptr);
  static std::shared_ptr<const StrictJsonText> LoadShared(std::string_view gb18030, std::shared_ptr<const void> owner,
                                                          const platform::ProgressStep* step = nullptr);
  // True exactly when Load takes the text, found in one pass over the GB18030 bytes without a
  // converted copy or a document (memory: one bit per open container).
  // With `shape`, what the pass saw of the text's shape goes there too.
  static bool IsStrict(std::string_view gb18030, StrictJsonShape* shape = nullptr);
  // Where the text stops being one strict JSON value: the byte at or near the first that is not
  // (the text's length when it ends too soon); nullopt when it is one.
  static std::optional<size_t> NotStrictAt(std::string_view gb18030);

  // Byte offset of the top-level value and its first byte ('{', '[', '"', a digit, ...).
  size_t Root() const { return root_; }
  char FirstByteAt(size_t at) const { return text_[at]; }

  // The value reached from the value at `from` along a GB18030 path: segments split at ".",
  // each a sequence of member names and [n] indexes, n counted from indexBase, a name running up
  // to the next "[" ("a[1]", "[1]x" and "a[0][2]b" are all one segment). An empty segment makes
  // no step (so "[1].x" indexes the value itself, and the empty segment in front of ".a.b" is
  // passed over). A member is found by its exact decoded name,
  // the first one when a name repeats. kNone when a step finds nothing.
  size_t Walk(size_t from, std::string_view gb18030Path, unsigned indexBase) const;

  // The value's text in GB18030: a string its decoded content, a number its token as written,
  // true/false/null their literals, a container its compact JSON text in document order.
  std::string TextOf(size_t at) const;
  // TextOf(at) a piece at a time, for a window that shows the start of a big value while the rest
  // is still being written. `cursor` starts as {}; each call appends the next piece (the text of
  // about `bytes` more bytes of the document, ending outside a string) to `out` and answers true
  // while more remains. The pieces joined are TextOf(at).
  struct TextCursor {
    size_t next = kNone;  // the next byte of a container to write; kNone before the first piece
    size_t end = 0;
  };
  bool TextPieceOf(size_t at, size_t bytes, TextCursor& cursor, std::string& out) const;

 private:
  // `opener` is the index in openers_ of the first container at or after the value; skipping
  // or entering a container keeps it so, which makes every step over a sibling O(1).
  size_t SkipValue(size_t at, size_t& opener) const;
  size_t FirstOpenerFrom(size_t at) const;
  size_t StringEnd(size_t openQuote) const;  // offset just after the closing quote
  size_t SkipBlanks(size_t at) const;
  size_t MemberValue(size_t object, std::string_view name, size_t& opener) const;
  size_t Element(size_t array, uint64_t index, size_t& opener) const;
  // The document of a strict text (its index made), kept alive by `owner`.
  static std::shared_ptr<const StrictJsonText> Index(std::string_view gb18030, std::shared_ptr<const void> owner,
                                                     const platform::ProgressStep* step);
  void BuildContainerIndex();

  std::string_view text_;
  std::shared_ptr<const void> owner_;
  size_t root_ = 0;
  // Offsets of every '{' and '[' in document order, of their matching closing bytes, and the
  // index of the first container that opens after each one closes.
  std::vector<uint32_t> openers_;
  std::vector<uint32_t> closers_;
  std::vector<uint32_t> nextAfter_;
};

}  // namespace qoxa::standins::detail
