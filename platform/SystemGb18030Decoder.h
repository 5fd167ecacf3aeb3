#pragma once
// The system's own GB18030 converter, which the GB18030 tables are built from once per process.
#include <cstddef>
#include <cstdint>

namespace qoxa::platform {

class SystemGb18030Decoder {
 public:
  SystemGb18030Decoder();
  ~SystemGb18030Decoder();
  SystemGb18030Decoder(const SystemGb18030Decoder&) = delete;
  SystemGb18030Decoder& operator=(const SystemGb18030Decoder&) = delete;

  // The UTF-16 unit of one GB18030 sequence of `length` bytes (2 or 4); 0 when the sequence does
  // not decode to exactly one unit, or when the system has no converter (no sequence of two or
  // four bytes stands for U+0000).
  uint16_t Decode(const unsigned char* bytes, size_t length);

 private:
  void* converter_;  // the system's handle
};

}  // namespace qoxa::platform
