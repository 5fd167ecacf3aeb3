// Decoding of the source text on any bytes: the in-place decoding gives what the copying one
// gives; decoding what was decoded changes nothing more (an escape it leaves stays), unless the
// decoding made a new escape out of escaped digits;
// valid GB18030 stays valid GB18030; and the UTF-8 conversion happens exactly for valid UTF-8
// with a byte beyond ASCII, and always gives valid GB18030.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/text/EscapeDecoding.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ValidText.h"
#include "platform/CodePage.h"

namespace {

// Whether the text holds an escape of "u" or a hexadecimal digit: decoding it may complete an
// escape that was not one before ("\u\u0030041" gives "\u0041"), which a second decoding then
// decodes. Only then may decoding twice differ from decoding once.
bool EscapesEscapeCharacters(std::string_view text) {
  for (size_t at = text.find("\\u00"); at != std::string_view::npos; at = text.find("\\u00", at + 1)) {
    if (at + 6 > text.size()) break;
    const std::string digits(text.substr(at + 4, 2));
    char* end = nullptr;
    const long unit = std::strtol(digits.c_str(), &end, 16);
    if (end != digits.c_str() + 2) continue;
    if (std::isxdigit(static_cast<int>(unit)) != 0 || unit == 'u') return true;
  }
  return false;
}

void Report(const char* what, std::string_view text, std::string_view result) {
  qoxa::fuzz::PrintBytes("text", text);
  qoxa::fuzz::PrintBytes("result", result);
  qoxa::fuzz::Fail(what, __FILE__, __LINE__);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qoxa::app;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string decoded = DecodeEscapes(text);
  std::string inPlace(text);
  DecodeEscapesInPlace(inPlace);
  if (inPlace != decoded) Report("decoding in place gives what decoding gives", text, inPlace);
  if (!ContainsBackslashU(text) && decoded != text) Report("a text without \\u stays", text, decoded);
  const std::string twice = DecodeEscapes(decoded);
  if (twice != decoded && !EscapesEscapeCharacters(text)) Report("decoding twice changes nothing more", decoded, twice);
  if (qoxa::fuzz::IsValidGb18030(text) && !qoxa::fuzz::IsValidGb18030(decoded))
    Report("valid GB18030 stays valid", text, decoded);

  const std::string converted = Utf8ToAnsi(text);
  const bool garbled = qoxa::platform::IsValidUtf8(text) && qoxa::platform::HasNonAscii(text);
  if (!garbled && converted != text) Report("only valid UTF-8 beyond ASCII is converted", text, converted);
  if (garbled && (!qoxa::fuzz::IsValidGb18030(converted) || converted != qoxa::platform::Utf8ToGb18030(text)))
    Report("converted UTF-8 is valid GB18030", text, converted);
  return 0;
}
