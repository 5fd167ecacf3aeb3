// The status line: the source text's size and lines, the notice of the last command (an error
// with the place it names in the source text), and going to that place.
#include <algorithm>
#include <cstdio>

#include "app/MainCommands.h"
#include "platform/CodePage.h"

namespace qoxa::app {

std::string SizeText(size_t bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%zu B", bytes);
  } else if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024);
  } else if (bytes < size_t{1024} * 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024 * 1024));
  } else {
    std::snprintf(text, sizeof text, "%.2f GB", static_cast<double>(bytes) / (1024 * 1024 * 1024));
  }
  return text;
}

// "1.2 MB，3 行": the size in bytes of the text as held (GB18030) and its lines; nothing for an
// empty text.
void MainCommands::ShowSourceFacts() {
  // The current item's place holds only in the text imported.
  if (!SourceIsImported()) window_.SetStatus(StatusPart::Item, {});
  const size_t length = window_.TextLength(EditBox::Source);
  if (length == 0) {
    window_.SetStatus(StatusPart::Source, {});
    return;
  }
  const std::string lines = std::to_string(window_.LineCount(EditBox::Source));
  window_.SetStatus(StatusPart::Source,
                    SizeText(length) + platform::Utf8ToGb18030("，") + lines + platform::Utf8ToGb18030(" 行"));
}

// An error that names a place marks the character there in the source box; at the text's end,
// where there is none, its last byte when that is a character of its own (ASCII).
void MainCommands::ShowNotice(std::string_view text, StatusTone tone, std::optional<size_t> place) {
  window_.SetStatus(StatusPart::Notice, text, tone);
  noticePlace_ = place;
  if (!place || tone != StatusTone::Error) return;
  const size_t length = window_.TextLength(EditBox::Source);
  const size_t from = *place < length ? *place : length - 1;
  if (length == 0) return;
  const std::string character = window_.TextRange(EditBox::Source, from, from + 4);
  const auto lead = static_cast<unsigned char>(character[0]);
  if (*place >= length && lead >= 0x80) return;
  window_.MarkText(EditBox::Source, from, from + (lead < 0x80 ? 1 : platform::Gb18030CharLength(character, 0)));
}

void MainCommands::OnNoticeClicked() {
  window_.FinishShowingPieces();
  if (noticePlace_) window_.SetCaret(EditBox::Source, *noticePlace_);
}

}  // namespace qoxa::app
