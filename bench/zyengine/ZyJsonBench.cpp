// The zy engine on the generated 50 MB document: parsing (straight from the GB18030 bytes, into a
// compact document that reads the text it is handed, as the selection's parse does), pretty
// writing of the root (with the conversion back), and releasing the document. The first parse of
// the process takes fresh pages and is timed on its own; the later ones reuse the slabs a released
// document leaves behind.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/common/GeneratedDocument.h"
#include "bench/common/Targets.h"
#include "zyengine/ZyJson.h"

namespace {

using qoxa::bench::SetTargets;
using qoxa::bench::Want;
using qoxa::zy::ZyJson;

// The document's text, shared with the documents that read it.
const std::shared_ptr<const std::string>& SharedText() {
  static const auto text = std::make_shared<const std::string>(qoxa::bench::FiftyMegabyteDocument());
  return text;
}

// One parse into a document, timed; the document is released untimed.
void ParseAndRelease(benchmark::State& state) {
  const std::string& text = *SharedText();
  for (auto _ : state) {
    state.PauseTiming();
    ZyJson doc;
    state.ResumeTiming();
    benchmark::DoNotOptimize(doc.ParseShared(text, SharedText()));
    state.PauseTiming();
    doc.ReleaseRoot();
    state.ResumeTiming();
  }
  qoxa::bench::SetBytesPerIteration(state, text.size());
}

// The first parse of the process, on pages it has never used (registered first, so it runs first):
// on this kind of virtual machine the kernel's clearing of fresh pages adds 0.1 to 0.7 s.
void BM_ParseFirstInProcess(benchmark::State& state) { ParseAndRelease(state); }
BENCHMARK(BM_ParseFirstInProcess)->Unit(benchmark::kMillisecond)->Iterations(1);
const bool kParseFirstTargets = SetTargets("BM_ParseFirstInProcess", {{"decimal_MB_per_s", Want::AtLeast, 100}});

// Parsing as the program does it again and again (every zy selection of a new text parses it).
void BM_Parse(benchmark::State& state) { ParseAndRelease(state); }
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->Iterations(5);
const bool kParseTargets = SetTargets("BM_Parse", {{"decimal_MB_per_s", Want::AtLeast, 100}});

void BM_ToTextPretty(benchmark::State& state) {
  ZyJson doc;
  doc.ParseShared(*SharedText(), SharedText());
  size_t written = 0;
  for (auto _ : state) {
    const std::string out = doc.ToText("", true);
    written = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  qoxa::bench::SetBytesPerIteration(state, written);  // of the text written
  state.counters["output_MB"] = static_cast<double>(written) / 1e6;
}
BENCHMARK(BM_ToTextPretty)->Unit(benchmark::kMillisecond)->Iterations(3);
const bool kToTextTargets = SetTargets("BM_ToTextPretty", {{"decimal_MB_per_s", Want::AtLeast, 150}});

void BM_Release(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ZyJson doc;
    doc.ParseShared(*SharedText(), SharedText());
    state.ResumeTiming();
    doc.ReleaseRoot();
  }
}
BENCHMARK(BM_Release)->Unit(benchmark::kMillisecond)->Iterations(3);
const bool kReleaseTargets = SetTargets("BM_Release", {{"seconds", Want::AtMost, 0.5}});

}  // namespace

QOXA_BENCHMARK_MAIN()
