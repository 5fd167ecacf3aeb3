// "生成全部成员代码": the code generation snippet of a container, extended by one read line per value
// below it (depth first), each with the Mode's own read call and path form.
#include <algorithm>
#include <optional>
#include <string>

#include "app/Dialect.h"
#include "app/MainCommands.h"
#include "platform/CodePage.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::app {
namespace {

// Stands for the path to find where a template's read lines start; plain letters, so the template
// writes it as it is.
constexpr std::string_view kPathStandIn = "QoxaPathStandIn";

// The number of line breaks before the first line that holds the path: the read call of the
// template starts there.
size_t ReadLinesStart(const std::string& snippet) {
  const size_t at = snippet.find(kPathStandIn);
  if (at == std::string::npos) return std::string::npos;
  return static_cast<size_t>(std::count(snippet.begin(), snippet.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The lines of a snippet from line `start` to the end, without the last line breaks. Each path is
// written by the template itself, so a name is quoted as in the single snippet.
std::string ReadLines(const std::string& snippet, size_t start) {
  size_t from = 0;
  for (size_t line = 0; line < start && from != std::string::npos; ++line) {
    from = snippet.find('\n', from);
    if (from != std::string::npos) ++from;
  }
  if (from == std::string::npos) return {};
  std::string lines = snippet.substr(from);
  while (lines.ends_with("\r\n")) lines.resize(lines.size() - 2);
  return lines;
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
  const size_t readStart = ReadLinesStart(dialect.generateCode(window_, kPathStandIn).snippet);
  if (readStart == std::string::npos) return;
  while (code.snippet.ends_with("\r\n")) code.snippet.resize(code.snippet.size() - 2);
  size_t lines = 0;
  bool cut = false;
  for (size_t at = static_cast<size_t>(item) + 1; at < items.Size() && items.Parent(at) >= item; ++at) {
    if (lines == kAllMembersCodeLines) {
      cut = true;
      break;
    }
    code.snippet += "\r\n";
    code.snippet += ReadLines(dialect.generateCode(window_, pathOf(at)).snippet, readStart);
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
