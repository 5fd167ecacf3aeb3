#pragma once
// The JSON text of a value handed out a piece at a time, for a window that shows the start of a
// big value while the rest is still being written.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "zyengine/ZyByteBuilder.h"
#include "zyengine/ZySerializer.h"

namespace qoxa::zy {

struct ZyValue;
class ZyCompactDoc;

class ZyTextPieces {
 public:
  // `value` may be null (the empty text). The values must stay unchanged until the last piece.
  ZyTextPieces(const ZyValue* value, bool pretty, bool escape, size_t limitBytes);
  // A node of a compact document (none: the empty text), which the pieces keep.
  ZyTextPieces(std::shared_ptr<const ZyCompactDoc> doc, uint32_t node, bool pretty, bool escape, size_t limitBytes);

  // Appends the next piece, of about `bytes` (it ends between two values), to `out`; true while
  // more remains. The pieces joined are the text ToText(path, pretty, escape, limitBytes, ...)
  // answers.
  bool Next(std::string& out, size_t bytes);
  // True once the text stopped at the limit (as ToText's `truncated`).
  bool Truncated() const { return builder_.Full(); }

 private:
  ZyByteBuilder builder_;  // the piece being written
  std::unique_ptr<ZyResumableWriter> writer_;
  bool more_;
};

}  // namespace qoxa::zy
