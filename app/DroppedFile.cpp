#include "app/DroppedFile.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "app/text/EscapeDecoding.h"
#include "platform/CodePage.h"
#include "platform/MappedFile.h"
#include "platform/SystemInfo.h"

namespace qoxa::app {
namespace {

std::u16string Utf16Units(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2 + 1);
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    const char16_t unit =
        bigEndian ? static_cast<char16_t>(first << 8 | second) : static_cast<char16_t>(second << 8 | first);
    if (unit == 0) return units;
    units.push_back(unit);
  }
  if (i < bytes.size()) units.push_back(u'\uFFFD');  // a dangling odd byte
  return units;
}

std::string_view UpToFirstZero(std::string_view text) { return text.substr(0, text.find('\0')); }

// The room the source box keeps for edits after its text (an eighth of the text, 4 KB to 16 MB).
size_t RoomForEdits(size_t size) { return std::clamp<size_t>(size / 8, 4096, size_t{16} << 20); }

enum class Utf16Form { None, LittleEndian, BigEndian };

// The UTF-16 form that bytes without a byte-order mark look like, if any. A text of 8-bit
// characters holds no zero byte (the text would end there), while UTF-16 holds one in every
// character below U+0100. So: an even length, a first character below U+0100 (a zero byte and a
// non-zero byte, which tells the byte order), and over the first 4 KB more zero bytes on that side
// than on the other (where only characters such as U+4E00, 00 4E in little-endian order, put one).
Utf16Form LooksLikeUtf16(std::string_view bytes) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return Utf16Form::None;
  int high;  // 0 or 1: where each unit's high byte lies
  if (bytes[0] != '\0' && bytes[1] == '\0') high = 1;
  else if (bytes[0] == '\0' && bytes[1] != '\0') high = 0;
  else return Utf16Form::None;
  const std::string_view sample = bytes.substr(0, std::min<size_t>(bytes.size(), 4096));
  size_t zeros[2] = {0, 0};
  for (size_t i = 0; i < sample.size(); ++i) {
    if (sample[i] == '\0') ++zeros[i % 2];
  }
  if (zeros[1 - high] >= zeros[high]) return Utf16Form::None;
  return high == 1 ? Utf16Form::LittleEndian : Utf16Form::BigEndian;
}

}  // namespace

bool ReadDroppedFile(const std::string& fileName, std::string& bytes) {
  std::string().swap(bytes);
  platform::MappedFile file;
  if (!file.Open(fileName, platform::AvailableMemoryBytes())) return false;
  try {
    bytes.assign(file.Bytes());
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  std::string().swap(bytes);
  return false;
}

namespace {

// The share of loading a file that reading it takes (decoding the rest).
constexpr double kReadShare = 0.5;

// Decodes the bytes `open` makes available and lets go of them.
template <typename OpenFile>
bool ReadTextOf(OpenFile open, std::string& text, const platform::ProgressStep& step, uint64_t* fileSize) {
  std::string().swap(text);
  platform::MappedFile file;
  if (!open(file, step.Part(0, kReadShare))) return false;
  if (fileSize != nullptr) *fileSize = file.Bytes().size();
  // Memory running out while decoding is not the file's fault: std::bad_alloc goes to the command,
  // which stops with the source box as it was.
  try {
    text = DecodeDroppedBytes(file.Bytes());
    file.Close();
    if (step.Report(1, 1)) return true;
  } catch (const std::length_error&) {
  }
  std::string().swap(text);
  return false;
}

}  // namespace

bool ReadDroppedText(const std::string& fileName, std::string& text, const platform::ProgressStep& step,
                     uint64_t* fileSize) {
  return ReadTextOf(
      [&](platform::MappedFile& file, const platform::ProgressStep& reading) {
        return file.Open(fileName, platform::AvailableMemoryBytes(), reading);
      },
      text, step, fileSize);
}

bool ReadStandardInputText(std::string& text) {
  return ReadTextOf(
      [](platform::MappedFile& file, const platform::ProgressStep&) {
        return file.OpenStandardInput(std::min<uint64_t>(platform::AvailableMemoryBytes(), kStandardInputBound));
      },
      text, {}, nullptr);
}

void PrepareLoadedText(std::string& text) {
  try {
    // One pass that finds and decodes (it writes nothing when nothing decodes), rather than a
    // search for the escapes first, which stops at every backslash.
    DecodeEscapesInPlace(text);
    if (ContainsPercentE(text)) text = Utf8ToAnsi(text);
    text.reserve(text.size() + RoomForEdits(text.size()));
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

std::string DecodeDroppedBytes(std::string_view bytes) {
  const auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (startsWith("\xEF\xBB\xBF")) return platform::Utf8ToGb18030(UpToFirstZero(bytes.substr(3)));
  if (startsWith("\xFF\xFE")) return platform::Utf16ToGb18030(Utf16Units(bytes.substr(2), false));
  if (startsWith("\xFE\xFF")) return platform::Utf16ToGb18030(Utf16Units(bytes.substr(2), true));
  if (const Utf16Form form = LooksLikeUtf16(bytes); form != Utf16Form::None) {
    return platform::Utf16ToGb18030(Utf16Units(bytes, form == Utf16Form::BigEndian));
  }
  // Valid UTF-8 converts to the same bytes when it is all ASCII, so one pass both tells and converts.
  const std::string_view text = UpToFirstZero(bytes);
  // The room for the source box's edits comes with the text, so that PrepareLoadedText does not
  // move it (room never written costs no memory).
  std::string converted;
  converted.reserve(text.size() + RoomForEdits(text.size()));
  if (platform::ValidUtf8ToGb18030(text, converted)) return converted;
  return std::string(text);
}

}  // namespace qoxa::app
