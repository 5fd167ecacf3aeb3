// The minify command (压缩为一行): the source box's JSON written as one line with no white space
// outside its strings. Unlike the compact command it checks that the text is JSON, and like the
// format command it leaves the text and says why and where when it is not.
#include <algorithm>
#include <memory>
#include <optional>

#include "app/FormatWork.h"
#include "app/MainCommands.h"
#include "formatengine/MinifyJson.h"
#include "platform/CodePage.h"
#include "standins/CometJson.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::app {

std::optional<MinifiedText> MinifySourceText(std::string source, const platform::ProgressStep& progress) {
  MinifiedText minified;
  // Only strict JSON is minified: the tree document also reads comments and other extensions,
  // which minimal JSON cannot hold without losing them.
  if (standins::CometJson::IsStrictJson(source)) {
    if (progress.Cancelled()) return std::nullopt;
    minified.ok = true;
    minified.text = format::MinifyJson(source);
  } else {
    // Where the text stops being JSON, as the format command finds it.
    tree::JsonDoc doc;
    if (!doc.ParseOwnedText(std::move(source), false, nullptr, &progress)) minified.error = doc.Error();
  }
  if (!progress.Report(1, 1)) return std::nullopt;
  return minified;
}

void MainCommands::OnMinifyClicked() {
  window_.FinishShowingPieces();
  auto result = std::make_shared<std::optional<MinifiedText>>();
  const bool finished =
      RunWorkOnSourceText(window_, [result](std::string&& source, const platform::ProgressStep& step) {
        *result = MinifySourceText(std::move(source), step);
      });
  if (!finished || !*result) {
    window_.DisposeLater(std::move(result));
    return;
  }
  MinifiedText* minified = &**result;
  if (!minified->ok) {
    std::string notice = platform::Utf8ToGb18030("压缩失败：");
    std::optional<size_t> place;
    if (minified->error) {
      notice += tree::ErrorText(*minified->error);
      place = static_cast<size_t>(std::max(minified->error->position, 1) - 1);
    } else {
      notice += platform::Utf8ToGb18030("不是标准 JSON（含注释、单引号或其他扩展写法）");
    }
    ShowNotice(notice, StatusTone::Error, place);
    window_.ShowMessage(platform::Utf8ToGb18030("压缩失败"), platform::Utf8ToGb18030("json解析"));
    return;
  }
  ShowNotice({});
  window_.AdoptText(EditBox::Source, std::move(minified->text));
  ShowSourceFacts();
}

}  // namespace qoxa::app
