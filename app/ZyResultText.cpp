#include "app/ZyResultText.h"

#include "zyengine/ZyJson.h"

namespace qoxa::app {

std::string ZyResultText(const zy::ZyJson& document, std::string_view path, bool pretty, size_t limitBytes) {
  bool truncated = false;
  std::string text = document.ToText(path, pretty, true, limitBytes, truncated);
  if (truncated) text += "\r\n" + TruncatedResultLine();
  return text;
}

}  // namespace qoxa::app
