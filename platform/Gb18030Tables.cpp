#include "platform/Gb18030Tables.h"

#include <cstring>
#include <memory>

#include "platform/SystemGb18030Decoder.h"

namespace qoxa::platform {
namespace {

constexpr uint32_t kFourByteBmpCount = 39420;

// Codes of the GB18030-2022 mapping for 24 private-use characters. The system's converter gives
// the two-byte codes these characters once had to the standard characters that took their place
// (vertical punctuation, a few ideographs), and leaves the characters themselves and the
// four-byte codes of those standard characters without a partner; 2022 pairs them with each
// other. Six two-byte codes keep their private-use character (the converter gives them
// characters outside the Basic Multilingual Plane, which have four-byte codes of their own).
// Two-byte codes are written 0xLLTT, four-byte codes 0xB1B2B3B4.
struct CodeAssignment {
  uint16_t character;
  uint32_t code;
};
constexpr CodeAssignment kPrivateUseCodes[] = {
    {0xE78D, 0x84318236}, {0xE78E, 0x84318238}, {0xE78F, 0x84318237}, {0xE790, 0x84318239}, {0xE791, 0x84318330},
    {0xE792, 0x84318331}, {0xE793, 0x84318332}, {0xE794, 0x84318333}, {0xE795, 0x84318334}, {0xE796, 0x84318335},
    {0xE81E, 0x82359037}, {0xE826, 0x82359038}, {0xE82B, 0x82359039}, {0xE82C, 0x82359130}, {0xE832, 0x82359131},
    {0xE843, 0x82359132}, {0xE854, 0x82359133}, {0xE864, 0x82359134}, {0xE816, 0xFE51},     {0xE817, 0xFE52},
    {0xE818, 0xFE53},     {0xE831, 0xFE6C},     {0xE83B, 0xFE76},     {0xE855, 0xFE91},
};

// The linear index of a four-byte code (the inverse of FourByteCode).
uint32_t FourByteLinear(uint32_t code) {
  const uint32_t b1 = code >> 24, b2 = (code >> 16) & 0xFF, b3 = (code >> 8) & 0xFF, b4 = code & 0xFF;
  return (((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
}

// Gives each of those characters its code where the system's tables left both unpaired (a
// converter that already pairs them is left as it is).
void PairPrivateUseCharacters(Gb18030Tables& tables) {
  for (const CodeAssignment& assignment : kPrivateUseCodes) {
    if (tables.encodeBmp[assignment.character] != 0) continue;
    uint16_t* decoded = nullptr;
    if (assignment.code > 0xFFFF) {
      decoded = &tables.fourByteBmp[FourByteLinear(assignment.code)];
    } else {
      decoded = &tables.twoByte[((assignment.code >> 8) - 0x81) * 191 + ((assignment.code & 0xFF) - 0x40)];
    }
    if (*decoded != 0) continue;
    *decoded = assignment.character;
    tables.encodeBmp[assignment.character] = assignment.code;
  }
}

std::unique_ptr<Gb18030Tables> Build() {
  auto tables = std::make_unique<Gb18030Tables>();
  std::memset(tables->encodeBmp, 0, sizeof tables->encodeBmp);
  for (uint32_t c = 0; c < 0x80; ++c) tables->encodeBmp[c] = c;
  SystemGb18030Decoder decoder;
  // Four-byte codes first, so that a character that also has a two-byte code encodes as that.
  for (uint32_t i = 0; i < kFourByteBmpCount; ++i) {
    const uint32_t code = FourByteCode(i);
    const unsigned char bytes[4] = {static_cast<unsigned char>(code >> 24), static_cast<unsigned char>(code >> 16),
                                    static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
    const uint16_t unit = decoder.Decode(bytes, 4);
    tables->fourByteBmp[i] = unit;
    if (unit >= 0x80) tables->encodeBmp[unit] = code;
  }
  for (uint32_t lead = 0x81; lead <= 0xFE; ++lead) {
    for (uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
      const unsigned char bytes[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      const uint16_t unit = trail == 0x7F ? 0 : decoder.Decode(bytes, 2);
      tables->twoByte[(lead - 0x81) * 191 + (trail - 0x40)] = unit;
      if (unit >= 0x80) tables->encodeBmp[unit] = (lead << 8) | trail;
    }
  }
  PairPrivateUseCharacters(*tables);
  return tables;
}

}  // namespace

const Gb18030Tables& Gb18030() {
  static const std::unique_ptr<Gb18030Tables> tables = Build();
  return *tables;
}

}  // namespace qoxa::platform
