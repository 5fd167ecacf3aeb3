#pragma once
// The commands of the window as a stop names them, and the message of a command stopped by an
// exception (memory running out, or a fault of the program) instead of ending the program.
#include <string>

namespace qoxa::app {

enum class Command {
  LoadFile,    // a dropped or opened file
  Import,      // the import button
  ModeChange,  // a Mode's radio button (an import)
  Selection,   // node selection: the path and the value of the current item
  Format,
  Compact,
  Find,
  FindNext,
  GenerateCode,
  CopyItem,  // the tree's context menu and Ctrl+C
  Clear,
  SourceEdit,     // the decoding that follows an edit of the source box
  SelectAtCaret,  // Ctrl+Enter in the source box
  GoToNotice,     // a click on the status line's notice
  SourceKey,      // the select-all toggle key
  Locate,         // Enter in the path box: the item a typed path names
  Minify,         // 压缩为一行
  MemberOrder,    // the tree's member order chosen
  CompareEngines,  // 四库对比
  AllMembersCode,  // 生成全部成员代码
  Display,        // the window's own drawing and input handling, outside any command
};

enum class StopReason {
  OutOfMemory,  // std::bad_alloc: an allocation failed, or the memory check refused the work
  Fault,        // any other exception
};

// The status line's notice for a stopped command (GB18030): "内存不足，已停止：导入树".
std::string StoppedMessage(Command command, StopReason reason);
// The message alone, without what stopped (GB18030): "内存不足，已停止".
std::string StoppedMessage(StopReason reason);

}  // namespace qoxa::app
