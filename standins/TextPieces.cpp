/*
 * Wraps a document value in a callable that keeps the document alive and owns its own cursor, so
 * successive calls continue one value's text.
 */
#include "standins/TextPieces.h"

#include <utility>

#include "standins/StrictJsonText.h"

namespace qoxa::standins::detail {

TextPieces PiecesOf(std::shared_ptr<const StrictJsonText> document, size_t at) {
  if (!document) return [](std::string&, size_t) { return false; };
  return [document = std::move(document), at, cursor = StrictJsonText::TextCursor{}](
             std::string& out, size_t bytes) mutable { return document->TextPieceOf(at, bytes, cursor, out); };
}

}  // namespace qoxa::standins::detail
