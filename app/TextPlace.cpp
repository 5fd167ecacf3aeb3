// Lines and columns of a text held without a line index (the headless window).
#include "app/WindowServices.h"
#include "platform/CodePage.h"

namespace qoxa::app {

TextPlace CountPlace(std::string_view text, size_t offset) { return AdvancePlace({}, text, offset); }

TextPlace AdvancePlace(TextPlace place, std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  for (size_t i = 0; i < offset;) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++place.line;
      place.column = 1;
      ++i;
      continue;
    }
    i += static_cast<unsigned char>(c) < 0x80 ? 1 : platform::Gb18030CharLength(text, i);
    if (c != '\r') ++place.column;  // the CR of a CR LF is part of the line break
  }
  return place;
}

}  // namespace qoxa::app
