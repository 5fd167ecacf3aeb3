#include "textview/ShownText.h"

#include "platform/CodePage.h"

namespace qoxa::textview {

QString ToQString(std::string_view gb) {
  QString text(static_cast<qsizetype>(gb.size()), Qt::Uninitialized);
  const size_t units = platform::Gb18030ToUtf16Into(gb, reinterpret_cast<char16_t*>(text.data()));
  text.truncate(static_cast<qsizetype>(units));
  return text;
}

// Pasted text is mostly ASCII: runs of it are narrowed in place, and only the other characters
// are encoded one by one.
std::string ToGb(const QString& text) {
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  const size_t n = static_cast<size_t>(text.size());
  std::string out;
  out.reserve(n + n / 2 + 16);
  for (size_t i = 0; i < n;) {
    size_t ascii = i;
    while (ascii < n && units[ascii] < 0x80) ++ascii;
    const size_t start = out.size();
    out.resize(start + (ascii - i));
    for (size_t k = i; k < ascii; ++k) out[start + k - i] = static_cast<char>(units[k]);
    i = ascii;
    while (i < n && units[i] >= 0x80) {
      char32_t c = units[i++];
      if (c >= 0xD800 && c <= 0xDBFF && i < n && units[i] >= 0xDC00 && units[i] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (units[i++] - 0xDC00);
      }
      char bytes[4];
      out.append(bytes, static_cast<size_t>(platform::EncodeGb18030(c, bytes)));
    }
  }
  return out;
}

// Every byte of the text is visible: control characters are shown as their pictures, and the
// line separator, which Qt's text layout would end the row at (hiding the rest of it), as the
// symbol for a newline.
char32_t Shown(char32_t c) {
  if (c < 0x20 && c != '\t') return 0x2400 + c;
  if (c == 0x7F) return 0x2421;
  if (c == 0x2028) return 0x2424;
  return c;
}

void AppendUnits(QString& text, char32_t c) {
  if (c < 0x10000) {
    text.append(QChar(static_cast<char16_t>(c)));
  } else {
    text.append(QChar::highSurrogate(c));
    text.append(QChar::lowSurrogate(c));
  }
}

}  // namespace qoxa::textview
