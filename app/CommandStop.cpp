/*
 * Turns a Command and a StopReason into the GB18030 notice for the status line. A private switch
 * names each command in UTF-8, and StoppedMessage(reason) gives the reason's text alone. The
 * two-argument form joins the two with a full-width colon, converting each part before they are
 * joined.
 */
#include "app/CommandStop.h"

#include "platform/CodePage.h"

namespace qoxa::app {
namespace {

const char* NameOf(Command command) {
  switch (command) {
    case Command::LoadFile: return "读取文件";
    case Command::Import: return "导入树";
    case Command::ModeChange: return "切换模式";
    case Command::Selection: return "取值";
    case Command::Format: return "格式化";
    case Command::Compact: return "还原化";
    case Command::Find: return "寻找文本";
    case Command::FindNext: return "查找下一个";
    case Command::GenerateCode: return "生成代码";
    case Command::CopyItem: return "复制";
    case Command::Clear: return "清空文本";
    case Command::SourceEdit: return "解码源文本";
    case Command::SelectAtCaret: return "选中树中的节点";
    case Command::GoToNotice: return "转到出错位置";
    case Command::SourceKey: return "全选";
    case Command::Locate: return "按路径定位";
    case Command::Minify: return "压缩为一行";
    case Command::MemberOrder: return "成员顺序";
    case Command::CompareEngines: return "四库对比";
    case Command::AllMembersCode: return "生成全部成员代码";
    case Command::Display: return "显示";
  }
  // Reached only for a value outside the enumerators, since every listed Command returns inside
  // the switch.
  return "命令";
}

}  // namespace

std::string StoppedMessage(StopReason reason) {
  return platform::Utf8ToGb18030(reason == StopReason::OutOfMemory ? "内存不足，已停止" : "内部错误，已停止");
}

std::string StoppedMessage(Command command, StopReason reason) {
  return StoppedMessage(reason) + platform::Utf8ToGb18030(std::string("：") + NameOf(command));
}

}  // namespace qoxa::app
