#include "app/DroppedFile.h"

#include <new>
#include <stdexcept>

#include "platform/CodePage.h"
#include "platform/MappedFile.h"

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

bool ReadDroppedText(const std::string& fileName, std::string& text) {
  std::string().swap(text);
  platform::MappedFile file;
  if (!file.Open(fileName, platform::AvailableMemoryBytes())) return false;
  try {
    text = DecodeDroppedBytes(file.Bytes());
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  std::string().swap(text);
  return false;
}

std::string DecodeDroppedBytes(std::string_view bytes) {
  const auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (startsWith("\xEF\xBB\xBF")) return platform::Utf8ToGb18030(UpToFirstZero(bytes.substr(3)));
  if (startsWith("\xFF\xFE")) return platform::Utf16ToGb18030(Utf16Units(bytes.substr(2), false));
  if (startsWith("\xFE\xFF")) return platform::Utf16ToGb18030(Utf16Units(bytes.substr(2), true));
  // Valid UTF-8 converts to the same bytes when it is all ASCII, so one pass both tells and converts.
  const std::string_view text = UpToFirstZero(bytes);
  std::string converted;
  if (platform::ValidUtf8ToGb18030(text, converted)) return converted;
  return std::string(text);
}

}  // namespace qoxa::app
