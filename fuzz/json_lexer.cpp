// The source box's JSON lexer on any bytes: advancing and colouring from any start, state and
// stretch stay inside the bytes and give ordered colour spans inside the stretch asked for.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "textview/JsonLexer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qoxa::textview;
  FuzzedDataProvider input(data, size);
  const auto state = static_cast<LexState>(input.ConsumeIntegralInRange<int>(0, 2));
  const size_t stopAt = input.ConsumeIntegral<uint16_t>();
  const size_t rowOffset = input.ConsumeIntegral<uint16_t>();
  const size_t rowLength = input.ConsumeIntegral<uint16_t>();
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  const size_t n = bytes.size();

  LexState advanced = state;
  const LexStop stop = LexAdvance(bytes, 0, stopAt, n, advanced);
  QOXA_FUZZ_CHECK(stop.position <= n);
  QOXA_FUZZ_CHECK(!stop.atStop || stop.position >= std::min(stopAt, n));

  const size_t rowFrom = std::min(rowOffset, n);
  const size_t rowTo = std::min(n, rowFrom + rowLength);
  std::vector<ColourSpan> spans;
  ColourRow(bytes, 0, state, rowFrom, rowTo, spans);
  size_t last = rowFrom;
  for (const ColourSpan& span : spans) {
    QOXA_FUZZ_CHECK(span.from >= last && span.from < span.to && span.to <= rowTo);
    last = span.to;
  }
  return 0;
}
