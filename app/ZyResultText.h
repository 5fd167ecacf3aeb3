#pragma once
// The zy engine's text of a value for the result box and the CLI's get, limited in size.
#include <cstddef>
#include <string>
#include <string_view>

#include "app/WindowServices.h"
#include "app/text/SelectionMessages.h"

namespace qoxa::zy {
class ZyJson;
}

namespace qoxa::app {

// The document's text of the value at `path` (ToText). A text longer than `limitBytes` is cut
// there, at a character boundary, and ends with a line break and TruncatedResultLine(); the
// writing stops as soon as it reaches the limit.
std::string ZyResultText(const zy::ZyJson& document, std::string_view path, bool pretty,
                         size_t limitBytes = kResultTextLimit);

// The same text a piece at a time. The document must stay unchanged until the last piece.
TextPieces ZyResultPieces(const zy::ZyJson& document, std::string_view path, bool pretty,
                          size_t limitBytes = kResultTextLimit);

}  // namespace qoxa::app
