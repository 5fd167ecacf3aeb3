/*
 * Hands out JSON text in pieces: each Next lets the resumable writer fill the byte builder up to
 * about `bytes`, then moves what it holds into the caller's string.
 */
#include "zyengine/ZyTextPieces.h"

#include <utility>

namespace qoxa::zy {

ZyTextPieces::ZyTextPieces(const ZyValue* value, bool pretty, bool escape, size_t limitBytes)
    : builder_(limitBytes), writer_(ZyResumableWriter::Of(value, pretty, escape)), more_(value != nullptr) {}

ZyTextPieces::ZyTextPieces(std::shared_ptr<const ZyCompactDoc> doc, uint32_t node, bool pretty, bool escape,
                           size_t limitBytes)
    : builder_(limitBytes), writer_(ZyResumableWriter::Of(std::move(doc), node, pretty, escape)), more_(node != 0) {}

bool ZyTextPieces::Next(std::string& out, size_t bytes) {
  // Once WriteSome answers false, more_ stays false and later calls only move whatever remains.
  if (more_) more_ = writer_->WriteSome(builder_, bytes);
  builder_.MoveTo(out);
  return more_;
}

}  // namespace qoxa::zy
