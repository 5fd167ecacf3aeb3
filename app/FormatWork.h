#pragma once
// The work of the format and compact commands that needs no window, so that it may run on any
// thread: the source box's new text, made from its text. The commands hand the result to the box.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/WorkProgress.h"
#include "treeengine/DocMessages.h"

namespace qoxa::format {
class JsonCodec;
}

namespace qoxa::app {

// The pretty-printed text; `ok` false when the text cannot be read as JSON, `error` then says
// why and where. A text whose first value is a comment parses without error but holds no value:
// that fails too (`error.message` stays None), since writing it would lose the whole text.
struct FormattedText {
  bool ok = false;
  std::string text;
  tree::DocError error;
};

// Why a format failed, as the status line says it after "格式化失败：" (GB18030).
std::string FormatFailureReason(const FormattedText& failed);

// Formats `source`, which the tree document reading it takes over. With `write`, the new text is
// handed to it in pieces as it is made (each piece whole characters; `write` takes the bytes and
// leaves the string empty) and `text` stays empty. nullopt when `progress` asked to cancel.
std::optional<FormattedText> FormatSourceText(const format::JsonCodec& codec, std::string source,
                                              const platform::ProgressStep& progress = {},
                                              const std::function<void(std::string&)>& write = {});
// The minified text (see format::MinifyJson); `ok` false when the text is not strict JSON, with
// `error` saying why and where when the tree document cannot read it either.
struct MinifiedText {
  bool ok = false;
  std::string text;
  std::optional<tree::DocError> error;
};
std::optional<MinifiedText> MinifySourceText(std::string source, const platform::ProgressStep& progress = {});

// The compacted text; nullopt when `progress` asked to cancel.
std::optional<std::string> CompactSourceText(std::string_view source, const platform::ProgressStep& progress = {});

}  // namespace qoxa::app
