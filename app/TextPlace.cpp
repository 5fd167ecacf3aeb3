// Lines and columns of a text held without a line index (the headless window).
#include <cstring>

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

size_t CountLines(std::string_view text) {
  size_t lines = 1;
  const char* at = text.data();
  const char* const end = at + text.size();
  // memchr finds each LF, and the CRs between one LF and the next.
  while (at < end) {
    const auto* lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    const char* const stop = lf != nullptr ? lf : end;
    for (const char* cr = at;
         (cr = static_cast<const char*>(std::memchr(cr, '\r', static_cast<size_t>(stop - cr)))) != nullptr; ++cr) {
      if (cr + 1 != lf) ++lines;  // a CR alone; the CR of a CR LF counts with its LF
    }
    if (lf == nullptr) break;
    ++lines;
    at = lf + 1;
  }
  return lines;
}

}  // namespace qoxa::app
