// Where a value stands in the source text (the source spans) on the generated 50 MB document: the
// first question after an import goes through the text only as far as it needs. Rows: the span
// and place of a value near the start (what the first selection of an item there costs; target
// 1 ms), of the whole document's root (the pass to its end), and the value at an offset near the
// end (the whole pass and its table, as Ctrl+Enter needs them).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/SourceSpans.h"
#include "bench/common/GeneratedDocument.h"
#include "bench/common/Targets.h"
#include "treeengine/JsonDoc.h"

namespace {

using namespace qoxa;
using bench::SetTargets;
using bench::Want;
using Clock = std::chrono::steady_clock;

const tree::JsonDoc& Document() {
  static const std::unique_ptr<tree::JsonDoc> document = [] {
    auto doc = std::make_unique<tree::JsonDoc>();
    doc->ParseText(bench::FiftyMegabyteDocument());
    return doc;
  }();
  return *document;
}

// Asks a fresh set of spans `ask` once per iteration, timed by hand.
template <typename Ask>
void TimeFirstQuestion(benchmark::State& state, Ask ask) {
  const std::string& text = bench::FiftyMegabyteDocument();
  const tree::JsonDoc& document = Document();
  for (auto _ : state) {
    const auto start = Clock::now();
    const app::SourceSpans spans(document, text.size());
    benchmark::DoNotOptimize(ask(spans, text));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void BM_FirstSpanNearTheStart(benchmark::State& state) {
  TimeFirstQuestion(state, [](const app::SourceSpans& spans, std::string_view text) {
    const std::optional<app::SourceSpan> span = spans.SpanOf(100, text);
    return spans.PlaceOf(span ? span->from : 0, text).column;
  });
}
BENCHMARK(BM_FirstSpanNearTheStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
const bool kNearTargets = SetTargets("BM_FirstSpanNearTheStart", {{"seconds", Want::AtMost, 0.001}});

void BM_FirstSpanOfTheRoot(benchmark::State& state) {
  TimeFirstQuestion(state, [](const app::SourceSpans& spans, std::string_view text) {
    const std::optional<app::SourceSpan> span = spans.SpanOf(1, text);
    return spans.PlaceOf(span ? span->to : 0, text).column;
  });
}
BENCHMARK(BM_FirstSpanOfTheRoot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ValueAtAnOffsetNearTheEnd(benchmark::State& state) {
  TimeFirstQuestion(state, [](const app::SourceSpans& spans, std::string_view text) {
    return spans.InnermostAt(text.size() - 100, text);
  });
}
BENCHMARK(BM_ValueAtAnOffsetNearTheEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
