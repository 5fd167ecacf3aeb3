/*
 * Turns a Mode or a jy stop status into the GB18030 text for the result box; each text is written
 * in UTF-8 and converted on every call.
 */
#include "app/text/SelectionMessages.h"

#include "platform/CodePage.h"
#include "scripthost/JyClient.h"

namespace qoxa::app {

std::string UnreadableSourceMessage(Mode mode) {
  switch (mode) {
    case Mode::Zy: return platform::Utf8ToGb18030("zy提示：非严谨的json格式，解析失败");
    case Mode::E2ee: return platform::Utf8ToGb18030("E2EE提示：非严谨的json格式，解析失败");
    case Mode::Hx: return platform::Utf8ToGb18030("彗星提示：非严谨的json格式，解析失败");
    // Jy leaves the switch so its text is also the one returned after it.
    case Mode::Jy: break;
  }
  return platform::Utf8ToGb18030("精易提示：非严谨的json格式，解析失败");
}

std::string JyFailureMessage(script::JyStatus status) {
  switch (status) {
    case script::JyStatus::TimeLimit: return platform::Utf8ToGb18030("精易提示：取值超时，已停止");
    case script::JyStatus::MemoryLimit: return platform::Utf8ToGb18030("精易提示：内存超限，已停止");
    case script::JyStatus::Unavailable: return platform::Utf8ToGb18030("jy 引擎在此版本中不可用");
    case script::JyStatus::Answered:
    case script::JyStatus::WorkerLost:
    // These statuses name no limit, so they get the jy unreadable-source text.
    case script::JyStatus::Cancelled: break;
  }
  return UnreadableSourceMessage(Mode::Jy);
}

std::string TruncatedResultLine() {
  // Shifting by 20 turns bytes into MB: 268435456 >> 20 is 256.
  return platform::Utf8ToGb18030("……（结果超过" + std::to_string(kResultTextLimit >> 20) + "MB，已截断）");
}

}  // namespace qoxa::app
