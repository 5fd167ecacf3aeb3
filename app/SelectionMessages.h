#pragma once
// The messages node selection writes into the result box when the Mode's engine cannot read
// the source text, or when the jy engine was stopped (GB18030).
#include <string>

#include "app/Mode.h"
#include "platform/CodePage.h"
#include "scripthost/JyClient.h"

namespace qoxa::app {

inline std::string UnreadableSourceMessage(Mode mode) {
  switch (mode) {
    case Mode::Zy: return platform::Utf8ToGb18030("zy提示：非严谨的json格式，解析失败");
    case Mode::E2ee: return platform::Utf8ToGb18030("E2EE提示：非严谨的json格式，解析失败");
    case Mode::Hx: return platform::Utf8ToGb18030("彗星提示：非严谨的json格式，解析失败");
    case Mode::Jy: break;
  }
  return platform::Utf8ToGb18030("精易提示：非严谨的json格式，解析失败");
}

// The result-box text of a jy request that gave no value: the message of the limit that stopped
// it, or the jy message for a source it cannot read (also when its worker was lost otherwise).
inline std::string JyFailureMessage(script::JyStatus status) {
  switch (status) {
    case script::JyStatus::TimeLimit: return platform::Utf8ToGb18030("精易提示：取值超时，已停止");
    case script::JyStatus::MemoryLimit: return platform::Utf8ToGb18030("精易提示：内存超限，已停止");
    case script::JyStatus::Answered:
    case script::JyStatus::WorkerLost: break;
  }
  return UnreadableSourceMessage(Mode::Jy);
}

}  // namespace qoxa::app
