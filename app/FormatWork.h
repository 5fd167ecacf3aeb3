#pragma once
// The work of the format and compact commands that needs no window, so that it may run on any
// thread: the source box's new text, made from its text. The commands hand the result to the box.
#include <optional>
#include <string>
#include <string_view>

#include "platform/WorkProgress.h"

namespace qoxa::format {
class JsonCodec;
}

namespace qoxa::app {

// The pretty-printed text; `ok` false when the codec cannot read the source.
struct FormattedText {
  bool ok = false;
  std::string text;
};

// nullopt when `progress` asked to cancel. The share done is reported between the steps of the
// work (reading the text, writing the new one).
std::optional<FormattedText> FormatSourceText(const format::JsonCodec& codec, std::string_view source,
                                              const platform::ProgressStep& progress = {});
std::optional<std::string> CompactSourceText(std::string_view source, const platform::ProgressStep& progress = {});

}  // namespace qoxa::app
