// SystemGb18030Decoder on Windows: MultiByteToWideChar with code page 54936 (GB18030).
#include <windows.h>

#include "platform/SystemGb18030Decoder.h"

namespace qoxa::platform {
namespace {

constexpr UINT kGb18030CodePage = 54936;

}  // namespace

// The converter is the system's code page itself; a non-null handle says it is installed.
SystemGb18030Decoder::SystemGb18030Decoder()
    : converter_(IsValidCodePage(kGb18030CodePage) ? reinterpret_cast<void*>(1) : nullptr) {}

SystemGb18030Decoder::~SystemGb18030Decoder() = default;

uint16_t SystemGb18030Decoder::Decode(const unsigned char* bytes, size_t length) {
  if (converter_ == nullptr || length == 0 || length > 4) return 0;
  wchar_t units[4];
  const int count = MultiByteToWideChar(kGb18030CodePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes),
                                        static_cast<int>(length), units, 4);
  return count == 1 ? static_cast<uint16_t>(units[0]) : 0;
}

}  // namespace qoxa::platform
