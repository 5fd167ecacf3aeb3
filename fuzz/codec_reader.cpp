// The codec's own reader on any bytes, and the writer over whatever it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formatengine/JsonCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const qoxa::format::JsonCodec codec;
  qoxa::format::ParseResult result;
  const qoxa::format::JsonNode node = codec.ReadJson(text, result);
  if (result.ok) {
    codec.Format(node, true, true);
    codec.Format(node, false, false);
  }
  return 0;
}
