#include "app/text/SelectionMessages.h"

#include "platform/CodePage.h"

namespace qoxa::app {

std::string UnreadableSourceMessage(Mode mode) {
  switch (mode) {
    case Mode::Zy: return platform::Utf8ToGb18030("zy提示：非严谨的json格式，解析失败");
    case Mode::E2ee: return platform::Utf8ToGb18030("E2EE提示：非严谨的json格式，解析失败");
    case Mode::Hx: return platform::Utf8ToGb18030("彗星提示：非严谨的json格式，解析失败");
    case Mode::Jy: break;
  }
  return platform::Utf8ToGb18030("精易提示：非严谨的json格式，解析失败");
}

std::string TruncatedResultLine() {
  return platform::Utf8ToGb18030("……（结果超过" + std::to_string(kResultTextLimit >> 20) + "MB，已截断）");
}

}  // namespace qoxa::app
