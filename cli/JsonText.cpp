/*
 * Builds JSON string literals for the --json output by escaping only quotes, backslashes and
 * control bytes, leaving every other byte as it is.
 */
#include "cli/JsonText.h"

#include "platform/CodePage.h"

namespace qoxa::cli {

void AppendJsonStringContent(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  size_t plainFrom = 0;  // runs that need no escape are appended whole
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c != '"' && c != '\\' && c >= 0x20) continue;
    // The plain run before an escaped byte is appended in one go before its escape.
    out.append(utf8.data() + plainFrom, i - plainFrom);
    plainFrom = i + 1;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  out.append(utf8.data() + plainFrom, utf8.size() - plainFrom);
}

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  AppendJsonStringContent(out, utf8);
  out += '"';
}

void AppendJsonStringGb(std::string& out, std::string_view gb18030) {
  AppendJsonString(out, platform::Gb18030ToUtf8(gb18030));
}

}  // namespace qoxa::cli
