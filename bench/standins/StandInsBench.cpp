// The hx and E2EE stand-ins on the generated 50 MB document: a later selection's query answers in
// under 20 ms; the parses are for comparison (the first selection's target is in bench/app).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/GeneratedDocument.h"
#include "bench/common/Targets.h"
#include "standins/CometJson.h"
#include "standins/E2eeStore.h"

namespace {

using qoxa::standins::CometJson;

// The path of the innermost value of the document's last record.
std::string LastRecordPath(const std::string& doc) {
  const size_t at = doc.rfind("{\"id\":") + 6;
  const std::string id = doc.substr(at, doc.find(',', at) - at);
  const size_t wordEnd = doc.rfind("\":{\"level\":");
  const size_t wordStart = doc.rfind('"', wordEnd - 1) + 1;
  return "[" + id + "]." + doc.substr(wordStart, wordEnd - wordStart) + ".deep.a.b.c[1][1][1].d";
}

const CometJson& ParsedDocument() {
  static const CometJson parsed = [] {
    CometJson json;
    json.Parse(qoxa::bench::FiftyMegabyteDocument());
    return json;
  }();
  return parsed;
}

void BM_CometJsonParse(benchmark::State& state) {
  const std::string& doc = qoxa::bench::FiftyMegabyteDocument();
  for (auto _ : state) {
    CometJson json;
    benchmark::DoNotOptimize(json.Parse(doc));
  }
  qoxa::bench::SetBytesPerIteration(state, doc.size());
}
BENCHMARK(BM_CometJsonParse)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_E2eeListLoad(benchmark::State& state) {
  const std::string& doc = qoxa::bench::FiftyMegabyteDocument();
  for (auto _ : state) {
    qoxa::standins::E2eeList list;
    benchmark::DoNotOptimize(list.LoadJson(doc, true, true));
  }
}
BENCHMARK(BM_E2eeListLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// A later selection on the parsed document: the innermost value of the last record.
void BM_CometJsonQueryLastRecord(benchmark::State& state) {
  const CometJson& json = ParsedDocument();
  const std::string path = LastRecordPath(qoxa::bench::FiftyMegabyteDocument());
  for (auto _ : state) {
    std::string text = json.Query(path).TextValue();
    if (text != "end") state.SkipWithError("wrong value");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_CometJsonQueryLastRecord)->Unit(benchmark::kMillisecond);
// A later selection in the hx Mode answers in under 20 ms.
const bool kQueryTargets =
    qoxa::bench::SetTargets("BM_CometJsonQueryLastRecord", {{"seconds", qoxa::bench::Want::AtMost, 0.02}});

// The root's text: the whole document in compact form.
void BM_CometJsonRootText(benchmark::State& state) {
  const CometJson& json = ParsedDocument();
  for (auto _ : state) benchmark::DoNotOptimize(json.TextValue());
}
BENCHMARK(BM_CometJsonRootText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

QOXA_BENCHMARK_MAIN()
