// Escape decoding of a 50 MB source text (what every change of the source box runs): 100 MB/s or
// more, also for the texts without escapes and for the UTF-8 check.
#include <benchmark/benchmark.h>

#include <string>

#include "app/text/EscapeDecoding.h"
#include "bench/common/GeneratedDocument.h"
#include "bench/common/Targets.h"
#include "platform/CodePage.h"

namespace {

// The generated document with every Chinese character written as a \u escape, as a text
// copied from a JSON writer that escapes everything outside ASCII.
const std::string& EscapedDocument() {
  static const std::string text = [] {
    const std::u16string utf16 = qoxa::platform::Gb18030ToUtf16(qoxa::bench::FiftyMegabyteDocument());
    std::string out;
    out.reserve(utf16.size() * 2);
    static constexpr char kHex[] = "0123456789abcdef";
    for (char16_t c : utf16) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        const char unit[6] = {'\\', 'u', kHex[c >> 12], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
        out.append(unit, 6);
      }
    }
    return out;
  }();
  return text;
}

template <class Decode>
void TimeDecoding(benchmark::State& state, const std::string& text, Decode decode) {
  for (auto _ : state) benchmark::DoNotOptimize(decode(text));
  qoxa::bench::SetBytesPerIteration(state, text.size());
}

void BM_DecodeEscapes(benchmark::State& state) { TimeDecoding(state, EscapedDocument(), qoxa::app::DecodeEscapes); }
BENCHMARK(BM_DecodeEscapes)->Unit(benchmark::kMillisecond);

// The generated document as it is: GB18030 Chinese text with a few escapes in it.
void BM_DecodeEscapesMostlyPlain(benchmark::State& state) {
  TimeDecoding(state, qoxa::bench::FiftyMegabyteDocument(), qoxa::app::DecodeEscapes);
}
BENCHMARK(BM_DecodeEscapesMostlyPlain)->Unit(benchmark::kMillisecond);

void BM_Utf8ToAnsi(benchmark::State& state) {
  static const std::string text = qoxa::platform::Gb18030ToUtf8(qoxa::bench::FiftyMegabyteDocument());
  TimeDecoding(state, text, qoxa::app::Utf8ToAnsi);
}
BENCHMARK(BM_Utf8ToAnsi)->Unit(benchmark::kMillisecond);

const bool kTargets = [] {
  for (const char* name : {"BM_DecodeEscapes", "BM_DecodeEscapesMostlyPlain", "BM_Utf8ToAnsi"})
    qoxa::bench::SetTargets(name, {{"decimal_MB_per_s", qoxa::bench::Want::AtLeast, 100}});
  return true;
}();

}  // namespace

QOXA_BENCHMARK_MAIN()
