#pragma once
// A value's text handed out a piece at a time, for a window that shows the start of a big value
// while the rest is still being written.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace qoxa::standins {
namespace detail {
class StrictJsonText;
}

// Each call appends the next piece, of about `bytes`, to `out` and answers true while more
// remains; the pieces joined are the whole text. It holds what it reads.
using TextPieces = std::function<bool(std::string& out, size_t bytes)>;

namespace detail {
// The pieces of document->TextOf(at); a null document gives the empty text.
TextPieces PiecesOf(std::shared_ptr<const StrictJsonText> document, size_t at);
}  // namespace detail

}  // namespace qoxa::standins
