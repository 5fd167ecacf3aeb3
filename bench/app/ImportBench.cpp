// The import command (parse, walk, item tables) through the headless window on the generated
// 50 MB document: its time, and how much the process's peak memory grows while it runs, with what
// the result holds (the tree document's tables and the items; labels and paths are made on
// demand). Targets: 2.5 s; at most 4 times the document in memory. An object of 200,000 members
// imports in under 1 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/HeadlessServices.h"
#include "app/MainCommands.h"
#include "bench/common/GeneratedDocument.h"
#include "bench/common/Targets.h"
#include "platform/SystemInfo.h"
#include "treeengine/JsonDoc.h"

namespace {

using namespace qoxa;
using bench::SetTargets;
using bench::Want;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

struct Window {
  app::HeadlessServices services;
  app::MainCommands commands{services};
};

// Runs one import in `window`, timed by hand, and sets the time and the memory counters.
void TimeImport(benchmark::State& state, Window& window) {
  const double documentMb = static_cast<double>(window.services.Text(app::EditBox::Source).size()) / 1048576.0;
  platform::ResetPeakResidentMemory();
  const auto before = static_cast<double>(platform::ResidentMemoryBytes());
  const auto start = Clock::now();
  window.commands.OnImportClicked();
  state.SetIterationTime(Seconds(start));
  const double growthMb = (static_cast<double>(platform::PeakResidentMemoryBytes()) - before) / 1048576.0;
  state.counters["items"] = static_cast<double>(window.services.Tree().Size());
  state.counters["peak_growth_MB"] = growthMb;
  state.counters["peak_x_document"] = growthMb / documentMb;
}

const std::vector<bench::Target> kImportTargets = {{"seconds", Want::AtMost, 2.5},
                                                   {"peak_x_document", Want::AtMost, 4}};

// The first import into a new window, and what the tree document and the items then hold.
void BM_Import(benchmark::State& state) {
  for (auto _ : state) {
    Window window;
    window.services.SetText(app::EditBox::Source, bench::FiftyMegabyteDocument());
    TimeImport(state, window);
    const app::TreeItems& items = window.services.Tree();
    const tree::DocMemoryUse use = items.Document().MemoryUse();
    state.counters["text_MB"] = static_cast<double>(use.text) / 1048576.0;
    state.counters["values_MB"] = static_cast<double>(use.values) / 1048576.0;
    state.counters["objects_MB"] = static_cast<double>(use.objects) / 1048576.0;
    state.counters["arrays_MB"] = static_cast<double>(use.arrays) / 1048576.0;
    state.counters["items_MB"] = static_cast<double>(items.Size() * 2 * sizeof(int32_t)) / 1048576.0;
  }
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
const bool kImportTargetsSet = SetTargets("BM_Import", kImportTargets);

// The same import again over the previous tree, as a user imports again: the old tree stays until
// the new one is made (an import that is cancelled leaves it), so both are held for a while.
void BM_ImportAgain(benchmark::State& state) {
  for (auto _ : state) {
    Window window;
    window.services.SetText(app::EditBox::Source, bench::FiftyMegabyteDocument());
    window.commands.OnImportClicked();
    TimeImport(state, window);
  }
}
BENCHMARK(BM_ImportAgain)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
const bool kImportAgainTargets = SetTargets("BM_ImportAgain", {{"seconds", Want::AtMost, 2.5}});

// One object of 200,000 members (names out of order), in the zy Mode.
void BM_ImportWideObject(benchmark::State& state) {
  std::string wide = "{";
  for (int i = 0; i < 200000; ++i) {
    if (i > 0) wide += ',';
    wide += "\"member_" + std::to_string(i * 7919 % 200000) + "\":" + std::to_string(i);
  }
  wide += '}';
  for (auto _ : state) {
    Window window;
    window.services.SetChecked(app::RadioButton::Zy, true);
    window.services.SetText(app::EditBox::Source, wide);
    TimeImport(state, window);
  }
}
BENCHMARK(BM_ImportWideObject)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
const bool kWideTargets = SetTargets("BM_ImportWideObject", {{"seconds", Want::AtMost, 1.0}});

}  // namespace
