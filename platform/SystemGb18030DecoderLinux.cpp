// SystemGb18030Decoder on Linux: iconv.
#include <iconv.h>

#include <cstring>

#include "platform/SystemGb18030Decoder.h"

namespace qoxa::platform {
namespace {

// iconv_open returns (iconv_t)-1 on failure, which the constructor then stores.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

}  // namespace

SystemGb18030Decoder::SystemGb18030Decoder() : converter_(iconv_open("UTF-16LE", "GB18030")) {}

SystemGb18030Decoder::~SystemGb18030Decoder() {
  if (converter_ != kNoConverter) iconv_close(converter_);
}

uint16_t SystemGb18030Decoder::Decode(const unsigned char* bytes, size_t length) {
  // Longer sequences are refused so the copy fits the four-byte buffer.
  if (converter_ == kNoConverter || length > 4) return 0;
  char in[4];
  std::memcpy(in, bytes, length);
  char out[8];
  char* inPtr = in;
  char* outPtr = out;
  size_t inLeft = length, outLeft = sizeof out;
  // Resets the converter's shift state so an earlier partial or failed sequence cannot carry over.
  iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  // The sequence must be consumed whole; an invalid or incomplete one yields 0.
  if (iconv(converter_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return 0;
  // Exactly two output bytes make one UTF-16 unit; a surrogate pair (four bytes) yields 0.
  if (sizeof out - outLeft != 2) return 0;
  uint16_t unit;
  std::memcpy(&unit, out, 2);
  return unit;
}

}  // namespace qoxa::platform
