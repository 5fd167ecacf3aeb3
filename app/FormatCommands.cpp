// The format and compact commands: pretty-print the source box through the codec, or remove the
// white space after "{" and "," and before "}".
#include <algorithm>

#include "app/EngineMemory.h"
#include "app/FormatWork.h"
#include "app/MainCommands.h"
#include "formatengine/JsonCodec.h"
#include "formatengine/JsonNode.h"
#include "formatengine/WhiteSpaceCompactor.h"
#include "platform/CodePage.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::app {
namespace {

// Reading the text takes about as long as writing the new one.
constexpr double kReadShare = 0.5;

}  // namespace

std::optional<FormattedText> FormatSourceText(const format::JsonCodec& codec, std::string source,
                                              const platform::ProgressStep& progress,
                                              const std::function<void(std::string&)>& write) {
  CheckMemoryFor(MemoryUser::Format, source.size());
  // The document is written straight back, without the codec's node tree (see FormatDocument).
  tree::JsonDoc doc;
  const platform::ProgressStep readStep = progress.Part(0, kReadShare);
  const bool ok = doc.ParseOwnedText(std::move(source), false, nullptr, &readStep);
  if (progress.Cancelled()) return std::nullopt;
  if (!ok) return FormattedText{false, {}, doc.Error()};
  if (doc.ValueCount() == 0) return FormattedText{false, {}, {}};
  FormattedText formatted{true, {}, {}};
  const platform::ProgressStep writeStep = progress.Part(kReadShare, 1);
  if (!codec.FormatDocument(doc, formatted.text, write, &writeStep)) return std::nullopt;
  progress.Report(1, 1);
  return formatted;
}

std::string FormatFailureReason(const FormattedText& failed) {
  if (failed.error.message == tree::DocMessage::None) {
    return platform::Utf8ToGb18030("文本以注释开头，其后没有读取任何值");
  }
  return tree::ErrorText(failed.error);
}

// The three regular-expression replacements that remove the white space after "{" and "," and
// before "}" are done in one pass over the characters (same result, no code-page round trips; a
// byte that forms no character stays as it is instead of becoming U+FFFD).
std::optional<std::string> CompactSourceText(std::string_view source, const platform::ProgressStep& progress) {
  std::string compact = format::CompactWhiteSpace(source);
  if (!progress.Report(1, 1)) return std::nullopt;
  return compact;
}

// Both commands run as long work of the window; cancelled, they leave the source box as it was.
// The format copies the source text and then works on its copy (a cancelled format is not waited
// for); the compact reads the box's text as it is, to its end.
void MainCommands::OnFormatClicked() {
  window_.FinishShowingPieces();
  auto result = std::make_shared<std::optional<FormattedText>>();
  const bool finished =
      RunWorkOnSourceText(window_, [codec = codec_, result](std::string&& source, const platform::ProgressStep& step) {
        *result = FormatSourceText(*codec, std::move(source), step);
      });
  if (!finished || !*result) {
    window_.DisposeLater(std::move(result));  // what a work that ended as it was cancelled made
    return;
  }
  FormattedText* formatted = &**result;
  if (!formatted->ok) {
    // Besides the box, the status line says why and where.
    const tree::DocError& error = formatted->error;
    std::optional<size_t> place;
    if (error.message != tree::DocMessage::None) place = static_cast<size_t>(std::max(error.position, 1) - 1);
    ShowNotice(platform::Utf8ToGb18030("格式化失败：") + FormatFailureReason(*formatted), StatusTone::Error, place);
    window_.ShowMessage(platform::Utf8ToGb18030("格式化失败"), platform::Utf8ToGb18030("json解析"));
    return;
  }
  ShowNotice({});
  window_.AdoptText(EditBox::Source, std::move(formatted->text));
  ShowSourceFacts();
}

bool MainCommands::FormatSourceBoxTo(const std::function<void(std::string&)>& write) {
  const std::optional<FormattedText> formatted =
      FormatSourceText(*codec_, window_.TextForKeeps(EditBox::Source), {}, write);
  if (!formatted->ok) {
    window_.ShowMessage(platform::Utf8ToGb18030("格式化失败"), platform::Utf8ToGb18030("json解析"));
    return false;
  }
  return true;
}

void MainCommands::OnCompactClicked() {
  window_.FinishShowingPieces();
  auto compact = std::make_shared<std::optional<std::string>>();
  {
    std::string buffer;
    const std::string_view source = window_.TextView(EditBox::Source, buffer);
    if (!window_.RunWork([source, compact](LongWork& work) { *compact = CompactSourceText(source, work.Step()); }) ||
        !*compact)
      return;
  }
  window_.AdoptText(EditBox::Source, std::move(**compact));
  ShowSourceFacts();
}

}  // namespace qoxa::app
