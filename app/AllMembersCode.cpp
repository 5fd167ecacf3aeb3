// "生成全部成员代码": the code generation snippet of a container, extended by one read line per value
// below it (depth first), each with the Mode's own read call and path form.
#include <optional>
#include <string>

#include "app/Dialect.h"
#include "app/MainCommands.h"
#include "platform/CodePage.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::app {
namespace {

// Stands for the path while the read lines are cut out of a snippet; no path holds these bytes.
constexpr std::string_view kPathStandIn = "\x01path\x01";

// The lines of a snippet from the first that holds the stand-in to the end, without the last line
// break: the read call of the template.
std::string ReadLines(const std::string& snippet) {
  const size_t at = snippet.find(kPathStandIn);
  if (at == std::string::npos) return {};
  const size_t lineStart = snippet.rfind('\n', at);
  std::string lines = snippet.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
  while (lines.ends_with("\r\n")) lines.resize(lines.size() - 2);
  return lines;
}

std::string WithPath(const std::string& lines, std::string_view path) {
  std::string out;
  size_t from = 0;
  for (size_t at = lines.find(kPathStandIn); at != std::string::npos; at = lines.find(kPathStandIn, from)) {
    out.append(lines, from, at - from);
    out += path;
    from = at + kPathStandIn.size();
  }
  out.append(lines, from);
  return out;
}

}  // namespace

void MainCommands::OnGenerateAllMembersCode(int item) {
  window_.FinishShowingPieces();
  const std::optional<Mode> mode = CheckedModeOf(window_);
  if (!mode || importedItems_ == nullptr || item < 0 || static_cast<size_t>(item) >= importedItems_->Size()) return;
  const Dialect& dialect = DialectOf(*mode);
  const TreeItems& items = *importedItems_;
  const bool list = window_.TextRange(EditBox::Source, 0, 1) == "[";
  const auto pathOf = [&](size_t at) {
    std::string path;
    items.Path(at, *mode, path);
    return dialect.form.rewrite(path, list);
  };
  // The whole snippet for the container, then the read lines of every value below it.
  GeneratedCode code = dialect.generateCode(window_, pathOf(static_cast<size_t>(item)));
  const std::string readLines = ReadLines(dialect.generateCode(window_, kPathStandIn).snippet);
  while (code.snippet.ends_with("\r\n")) code.snippet.resize(code.snippet.size() - 2);
  size_t lines = 0;
  bool cut = false;
  for (size_t at = static_cast<size_t>(item) + 1; at < items.Size() && items.Parent(at) >= item; ++at) {
    if (lines == kAllMembersCodeLines) {
      cut = true;
      break;
    }
    code.snippet += "\r\n";
    code.snippet += WithPath(readLines, pathOf(at));
    ++lines;
  }
  if (cut) {
    code.snippet += "\r\n' ";
    code.snippet += platform::Utf8ToGb18030("只生成了前" + std::to_string(kAllMembersCodeLines) + "个值的读取行");
    code.message += platform::Utf8ToGb18030("（只生成了前" + std::to_string(kAllMembersCodeLines) + "个值的读取行）");
  }
  window_.SetClipboardText(code.snippet);
  window_.ShowMessage(code.message, {});
}

}  // namespace qoxa::app
