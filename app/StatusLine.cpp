// The status line: the source text's size and lines, the notice of the last command (an error
// with the place it names in the source text), and going to that place.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/MainCommands.h"
#include "platform/CodePage.h"

namespace qoxa::app {

// As the file dialog shows sizes: bytes below 1 KiB with thousands separators, else two
// decimals of the binary unit (KiB, MiB, GiB, TiB).
std::string SizeText(uint64_t bytes) {
  char text[48];
  if (bytes < 1024) {
    if (bytes >= 1000) {
      std::snprintf(text, sizeof text, "1,%03u", static_cast<unsigned>(bytes - 1000));
    } else {
      std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(bytes));
    }
    return text + platform::Utf8ToGb18030(" 字节");
  }
  const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  // A value that would round up to 1024.00 is shown in the next unit, as 1.00.
  while (value >= 1024 - 0.005 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  std::snprintf(text, sizeof text, "%.2f %s", value, units[unit]);
  return text;
}

uint64_t Utf8SizeOfGb18030(std::string_view gb18030) {
  uint64_t size = 0;
  for (size_t at = 0; at < gb18030.size();) {
    // ASCII runs are counted eight bytes at a time.
    while (at + 8 <= gb18030.size()) {
      uint64_t word;
      std::memcpy(&word, gb18030.data() + at, 8);
      if (word & 0x8080808080808080ULL) break;
      at += 8;
      size += 8;
    }
    if (at >= gb18030.size()) break;
    if (static_cast<unsigned char>(gb18030[at]) < 0x80) {
      ++at;
      ++size;
      continue;
    }
    // A two-byte character whose first byte is not A1-A9 is a Han character, a symbol of the
    // GBK extensions or of the user-defined areas: U+0800 or above, three bytes in UTF-8.
    const auto lead = static_cast<unsigned char>(gb18030[at]);
    if (at + 1 < gb18030.size() && (lead <= 0xA0 || lead >= 0xAA) && lead != 0x80 && lead != 0xFF) {
      const auto trail = static_cast<unsigned char>(gb18030[at + 1]);
      if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
        at += 2;
        size += 3;
        continue;
      }
    }
    char32_t codePoint = 0;
    at += platform::DecodeGb18030Char(gb18030, at, codePoint);
    size += codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
  }
  return size;
}

namespace {

// Up to this length the UTF-8 size is counted anew at every change of the source text (a few
// milliseconds). Beyond it a change of less than 1/64 of the text scales the last count by the
// length, which moves the shown size (two decimals of MiB or GiB) by less than it shows.
constexpr size_t kRecountAlways = size_t{16} << 20;

}  // namespace

// The file's size while the box holds the file's text; else the text's size in UTF-8 (as it would
// be saved), not the GB18030 bytes the box holds.
uint64_t MainCommands::SourceSizeForUser() {
  const uint64_t revision = window_.TextRevision(EditBox::Source);
  if (revision != 0 && revision == sourceFile_.revision) return sourceFile_.bytes;
  if (revision != 0 && revision == sourceUtf8_.revision) return sourceUtf8_.bytes;
  const size_t length = window_.TextLength(EditBox::Source);
  const size_t lastLength = sourceUtf8_.length;
  const bool smallChange =
      lastLength > 0 && (length > lastLength ? length - lastLength : lastLength - length) < lastLength / 64;
  if (length > kRecountAlways && revision != 0 && sourceUtf8_.revision != 0 && smallChange) {
    const double perByte = static_cast<double>(sourceUtf8_.bytes) / static_cast<double>(lastLength);
    return static_cast<uint64_t>(perByte * static_cast<double>(length) + 0.5);
  }
  std::string buffer;
  sourceUtf8_ = {revision, length, Utf8SizeOfGb18030(window_.TextView(EditBox::Source, buffer))};
  return sourceUtf8_.bytes;
}

// "1.20 MiB，3 行": the size the user knows (SourceSizeForUser) and the lines; nothing for an
// empty text.
void MainCommands::ShowSourceFacts() {
  // The current item's place holds only in the text imported.
  if (!SourceIsImported()) window_.SetStatus(StatusPart::Item, {});
  if (!window_.ShowsSourceFacts()) return;
  const size_t length = window_.TextLength(EditBox::Source);
  if (length == 0) {
    window_.SetStatus(StatusPart::Source, {});
    return;
  }
  const std::string lines = std::to_string(window_.LineCount(EditBox::Source));
  window_.SetStatus(StatusPart::Source, SizeText(SourceSizeForUser()) + platform::Utf8ToGb18030("，") + lines +
                                            platform::Utf8ToGb18030(" 行"));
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
