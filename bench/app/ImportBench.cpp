// The import command (parse, walk, item tables) through the headless window on the generated
// 50 MB document: time, and how much the process's peak memory grows while it runs, as a share
// of the document (target: at most 4 times the document), with what the result holds.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "app/HeadlessServices.h"
#include "app/MainCommands.h"
#include "bench/common/GeneratedDocument.h"
#include "treeengine/JsonDoc.h"

namespace {

using namespace qoxa;

long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0) return std::stol(line.substr(prefix.size()));
  }
  return -1;
}

// Starts a new peak: VmHWM is reset to the current resident size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

constexpr double kMb = 1048576.0;

// Imports `document` `times` times into one window, timing each import; the counters report the
// peak memory growth of the last one.
void RunImports(benchmark::State& state, const std::string& document, app::RadioButton mode) {
  app::HeadlessServices window;
  app::MainCommands commands(window);
  window.SetChecked(mode, true);
  window.SetText(app::EditBox::Source, document);
  double growthMb = 0;
  for (auto _ : state) {
    ResetPeak();
    const long before = StatusKilobytes("VmRSS");
    commands.OnImportClicked();
    growthMb = static_cast<double>(StatusKilobytes("VmHWM") - before) / 1024.0;
  }
  const double documentMb = static_cast<double>(document.size()) / kMb;
  const app::TreeItems& items = window.Tree();
  const tree::DocMemoryUse use = items.Document().MemoryUse();
  state.counters["items"] = static_cast<double>(items.Size());
  state.counters["peak_growth_MB"] = growthMb;
  state.counters["peak_x_document"] = growthMb / documentMb;
  state.counters["target_x_document"] = 4;
  state.counters["held_text_MB"] = static_cast<double>(use.text) / kMb;
  state.counters["held_values_MB"] = static_cast<double>(use.values) / kMb;
  state.counters["held_objects_MB"] = static_cast<double>(use.objects) / kMb;
  state.counters["held_arrays_MB"] = static_cast<double>(use.arrays) / kMb;
  state.counters["held_items_MB"] = static_cast<double>(items.Size() * 8) / kMb;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}

// The first import of the process, on memory it has never used (registered first, so it runs first).
void BM_ImportFirst(benchmark::State& state) {
  RunImports(state, bench::FiftyMegabyteDocument(), app::RadioButton::Jy);
}
BENCHMARK(BM_ImportFirst)->Unit(benchmark::kMillisecond)->Iterations(1);

// Imports again over the previous tree (a Mode change re-imports), which stays until the new one is made.
void BM_ImportAgain(benchmark::State& state) {
  RunImports(state, bench::FiftyMegabyteDocument(), app::RadioButton::Zy);
}
BENCHMARK(BM_ImportAgain)->Unit(benchmark::kMillisecond)->Iterations(3);

// One object of 200,000 members listed in bucket order.
void BM_ImportWideObject(benchmark::State& state) {
  std::string wide = "{";
  for (int i = 0; i < 200000; ++i) {
    if (i > 0) wide += ',';
    wide += "\"member_" + std::to_string(i * 7919 % 200000) + "\":" + std::to_string(i);
  }
  wide += '}';
  RunImports(state, wide, app::RadioButton::Zy);
}
BENCHMARK(BM_ImportWideObject)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseTextAlone(benchmark::State& state) {
  const std::string& document = bench::FiftyMegabyteDocument();
  tree::JsonDoc doc;
  for (auto _ : state) doc.ParseText(document);
  state.counters["values"] = doc.ValueCount();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}
BENCHMARK(BM_ParseTextAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
