#include "zyengine/ZyTextPieces.h"

namespace qoxa::zy {

ZyTextPieces::ZyTextPieces(const ZyValue* value, bool pretty, bool escape, size_t limitBytes)
    : builder_(limitBytes), writer_(value, pretty, escape), more_(value != nullptr) {}

bool ZyTextPieces::Next(std::string& out, size_t bytes) {
  if (more_) more_ = writer_.WriteSome(builder_, bytes);
  builder_.MoveTo(out);
  return more_;
}

}  // namespace qoxa::zy
