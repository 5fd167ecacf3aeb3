#include "zyengine/ZyTextPieces.h"

#include <limits>

namespace qoxa::zy {

ZyTextPieces::ZyTextPieces(const ZyValue* value, bool pretty, bool escape, size_t limitBytes)
    : builder_(limitBytes), writer_(value, pretty, escape), more_(value != nullptr) {}

bool ZyTextPieces::Next(std::string& out, size_t bytes) {
  const size_t until =
      bytes > std::numeric_limits<size_t>::max() - handedOut_ ? std::numeric_limits<size_t>::max() : handedOut_ + bytes;
  if (more_) more_ = writer_.WriteSome(builder_, until);
  const std::string_view text = builder_.View();
  out.append(text.substr(handedOut_));
  handedOut_ = text.size();
  return more_;
}

}  // namespace qoxa::zy
