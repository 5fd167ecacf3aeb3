/*
 * Gives the text of the value at a path of a zy document for the result box, whole or a piece at a
 * time, cut at limitBytes.
 */
#include "app/ZyResultText.h"

#include <memory>

#include "zyengine/ZyJson.h"
#include "zyengine/ZyTextPieces.h"

namespace qoxa::app {

std::string ZyResultText(const zy::ZyJson& document, std::string_view path, bool pretty, size_t limitBytes) {
  bool truncated = false;
  std::string text = document.ToText(path, pretty, true, limitBytes, truncated);
  if (truncated) text += "\r\n" + TruncatedResultLine();
  return text;
}

TextPieces ZyResultPieces(const zy::ZyJson& document, std::string_view path, bool pretty, size_t limitBytes) {
  std::shared_ptr<zy::ZyTextPieces> pieces = document.TextPieces(path, pretty, true, limitBytes);
  return [pieces](std::string& out, size_t bytes) {
    if (pieces->Next(out, bytes)) return PiecesStep::More;
    // Only once Next reports no more pieces does the cut notice follow, so it always ends the last
    // piece.
    if (pieces->Truncated()) out += "\r\n" + TruncatedResultLine();
    return PiecesStep::Last;
  };
}

}  // namespace qoxa::app
