// Conversions of file names between the program's UTF-8 and the Windows API's UTF-16.
#include <windows.h>

#include "platform/WindowsText.h"

namespace qoxa::platform {

// Tries UTF-8 first, with invalid bytes refused, then the ANSI code page; each pass first asks for
// the length with a null buffer, then converts into a string of that size. Empty input, or both
// passes failing, gives an empty name.
std::wstring WindowsFileName(const std::string& name) {
  if (name.empty()) return {};
  const int length = static_cast<int>(name.size());
  for (const UINT codePage : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
    const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int units = MultiByteToWideChar(codePage, flags, name.data(), length, nullptr, 0);
    // A count of zero or less means this code page refused the bytes, so the next one is tried.
    if (units <= 0) continue;
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(codePage, flags, name.data(), length, wide.data(), units);
    return wide;
  }
  return {};
}

std::string Utf8FromWindows(const std::wstring& name) {
  if (name.empty()) return {};
  const int length = static_cast<int>(name.size());
  // Sizing call, as above; no flag asks for invalid UTF-16 to be refused.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, name.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string text(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name.data(), length, text.data(), bytes, nullptr, nullptr);
  return text;
}

}  // namespace qoxa::platform
