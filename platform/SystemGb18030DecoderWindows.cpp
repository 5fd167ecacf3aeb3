// SystemGb18030Decoder on Windows: MultiByteToWideChar with code page 54936 (GB18030).
//
// Where the system has no code page 54936 (Wine, for one), the decoder is made from code page 936
// and GB18030's own rules: two-byte codes as 936 decodes them, the user-defined areas as GB18030
// assigns them to the private use area, and the four-byte codes of the basic plane, which GB18030
// gives in order to every character from U+0080 up (surrogates aside) that has no shorter code.
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/SystemGb18030Decoder.h"

namespace qoxa::platform {
namespace {

constexpr UINT kGb18030CodePage = 54936;
constexpr UINT kGbkCodePage = 936;
constexpr size_t kFourByteBmpCount = 39420;  // 0x81308130 to 0x8431A439

uint16_t DecodeWith(UINT codePage, const unsigned char* bytes, size_t length) {
  wchar_t units[4];
  const int count = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes),
                                        static_cast<int>(length), units, 4);
  return count == 1 ? static_cast<uint16_t>(units[0]) : 0;
}

// The private-use character GB18030 gives a code of its user-defined areas; 0 elsewhere.
uint16_t UserDefinedCharacter(unsigned lead, unsigned trail) {
  if (lead >= 0xAA && lead <= 0xAF && trail >= 0xA1 && trail <= 0xFE)
    return 0xE000 + (lead - 0xAA) * 94 + (trail - 0xA1);
  if (lead >= 0xF8 && lead <= 0xFE && trail >= 0xA1 && trail <= 0xFE)
    return 0xE234 + (lead - 0xF8) * 94 + (trail - 0xA1);
  if (lead >= 0xA1 && lead <= 0xA7 && trail >= 0x40 && trail <= 0xA0 && trail != 0x7F)
    return 0xE4C6 + (lead - 0xA1) * 96 + (trail - 0x40) - (trail > 0x7F ? 1 : 0);
  return 0;
}

struct DerivedTables {
  std::vector<uint16_t> twoByte = std::vector<uint16_t>(126 * 191, 0);
  std::vector<uint16_t> fourByte;  // empty when the derivation did not come out at GB18030's count
};

std::unique_ptr<DerivedTables> Derive() {
  auto tables = std::make_unique<DerivedTables>();
  std::vector<bool> hasShorterCode(0x10000, false);
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const unsigned char bytes[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      uint16_t unit = DecodeWith(kGbkCodePage, bytes, 2);
      if (unit == 0 || (unit >= 0xE000 && unit <= 0xF8FF)) {
        if (const uint16_t defined = UserDefinedCharacter(lead, trail)) unit = defined;
      }
      tables->twoByte[(lead - 0x81) * 191 + (trail - 0x40)] = unit;
      if (unit >= 0x80) hasShorterCode[unit] = true;
    }
  }
  std::vector<uint16_t> fourByte;
  for (uint32_t c = 0x80; c <= 0xFFFF; ++c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || hasShorterCode[c]) continue;
    fourByte.push_back(static_cast<uint16_t>(c));
  }
  if (fourByte.size() == kFourByteBmpCount) tables->fourByte = std::move(fourByte);
  return tables;
}

const DerivedTables& Derived() {
  static const std::unique_ptr<DerivedTables> tables = Derive();
  return *tables;
}

}  // namespace

// The converter is the system's code page itself: 1 where code page 54936 is installed, 2 where
// the decoder is derived from code page 936, null where neither is.
SystemGb18030Decoder::SystemGb18030Decoder()
    : converter_(IsValidCodePage(kGb18030CodePage) ? reinterpret_cast<void*>(1)
                 : IsValidCodePage(kGbkCodePage)   ? reinterpret_cast<void*>(2)
                                                   : nullptr) {}

SystemGb18030Decoder::~SystemGb18030Decoder() = default;

uint16_t SystemGb18030Decoder::Decode(const unsigned char* bytes, size_t length) {
  if (converter_ == nullptr || (length != 2 && length != 4)) return 0;
  if (converter_ == reinterpret_cast<void*>(1)) return DecodeWith(kGb18030CodePage, bytes, length);
  const DerivedTables& tables = Derived();
  if (length == 2) {
    if (bytes[0] < 0x81 || bytes[0] > 0xFE || bytes[1] < 0x40 || bytes[1] > 0xFE) return 0;
    return tables.twoByte[(bytes[0] - 0x81) * 191 + (bytes[1] - 0x40)];
  }
  if (bytes[0] < 0x81 || bytes[0] > 0xFE || bytes[1] < 0x30 || bytes[1] > 0x39 || bytes[2] < 0x81 || bytes[2] > 0xFE ||
      bytes[3] < 0x30 || bytes[3] > 0x39)
    return 0;
  const size_t linear =
      ((static_cast<size_t>(bytes[0] - 0x81) * 10 + (bytes[1] - 0x30)) * 126 + (bytes[2] - 0x81)) * 10 +
      (bytes[3] - 0x30);
  return linear < tables.fourByte.size() ? tables.fourByte[linear] : 0;
}

}  // namespace qoxa::platform
