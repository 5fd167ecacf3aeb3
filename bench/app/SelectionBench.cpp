// Node selection through the headless window on the generated 50 MB document, Mode by Mode: one
// parse by the Mode's engine alone, the first selection (which parses), and later selections of
// other items on the unchanged text. Then find over a million items with the match last.
// Targets: in zy, hx and E2EE the first selection within twice the engine's parse; in every Mode
// each later selection under 20 ms; in jy the first selection at most 20 % over the 3.3 s it took
// in the window's own process; find under 1 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/HeadlessServices.h"
#include "app/MainCommands.h"
#include "bench/common/GeneratedDocument.h"
#include "bench/common/Targets.h"
#include "scripthost/JyClient.h"
#include "standins/CometJson.h"
#include "standins/E2eeStore.h"
#include "zyengine/ZyJson.h"

namespace {

using namespace qoxa;
using bench::SetTargets;
using bench::Want;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

double ParseAloneMs(app::Mode mode, const std::string& text, bool& ok) {
  const auto start = Clock::now();
  switch (mode) {
    case app::Mode::Zy: ok = zy::ZyJson().Parse(text) != 0; break;
    case app::Mode::Hx: ok = standins::CometJson().Parse(text); break;
    case app::Mode::E2ee:
      ok = text.starts_with('[') ? standins::E2eeList().LoadJson(text, true, true)
                                 : standins::E2eeKeyValueTable().LoadJson(text, true, true);
      break;
    case app::Mode::Jy: ok = script::JyClient("da").Parse(text).hasValue; break;
  }
  return Ms(start);
}

// A headless window with node selection wired, the Mode's button checked and `document` imported.
struct ImportedWindow {
  app::HeadlessServices window;
  app::MainCommands commands{window};
  ImportedWindow(app::RadioButton mode, const std::string& document) {
    window.onCurrentItemChanged = [this] { commands.OnTreeItemChanged(); };
    window.SetChecked(mode, true);
    window.SetText(app::EditBox::Source, document);
    commands.ImportTree();
  }
};

// Items without children spread over the whole tree: their values are small, so a selection's
// time is the lookup's, not the writing of a large value.
std::vector<int> SpreadLeaves(const app::TreeItems& tree, int wanted) {
  std::vector<int> leaves;
  const int n = static_cast<int>(tree.Size());
  for (int k = 1; k <= wanted; ++k) {
    int i = static_cast<int>(static_cast<long long>(n - 1) * k / wanted);
    while (i < n - 1 && tree.Parent(static_cast<size_t>(i + 1)) == i) ++i;
    leaves.push_back(i);
  }
  return leaves;
}

// The benchmark's time is the first selection's.
void BM_Selection(benchmark::State& state, app::Mode mode) {
  const std::string& document = bench::FiftyMegabyteDocument();
  for (auto _ : state) {
    ImportedWindow imported(app::RadioOf(mode), document);
    app::HeadlessServices& window = imported.window;
    app::MainCommands& commands = imported.commands;
    const std::vector<int> items = SpreadLeaves(window.Tree(), 21);

    bool readable = false;
    const double parse = ParseAloneMs(mode, document, readable);
    if (!readable) state.SkipWithError("the engine could not read the document");
    auto start = Clock::now();
    window.SetCurrentItem(items[0]);
    const double first = Ms(start);
    std::vector<double> later;
    for (size_t i = 1; i < items.size(); ++i) {
      start = Clock::now();
      window.SetCurrentItem(items[i]);
      later.push_back(Ms(start));
    }
    std::sort(later.begin(), later.end());
    state.SetIterationTime(first / 1000);
    state.counters["parse_ms"] = parse;
    state.counters["first_ms"] = first;
    state.counters["first_x_parse"] = first / parse;
    state.counters["later_median_ms"] = later[later.size() / 2];
    state.counters["later_max_ms"] = later.back();
    state.counters["parses"] = static_cast<double>(commands.SelectionEngines().ParseCount());
  }
}
BENCHMARK_CAPTURE(BM_Selection, zy, app::Mode::Zy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_Selection, hx, app::Mode::Hx)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_Selection, e2ee, app::Mode::E2ee)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_Selection, jy, app::Mode::Jy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
const std::vector<bench::Target> kSelectionTargets = {{"first_x_parse", Want::AtMost, 2},
                                                      {"later_max_ms", Want::AtMost, 20}};
const bool kZyTargets = SetTargets("BM_Selection/zy", kSelectionTargets);
const bool kHxTargets = SetTargets("BM_Selection/hx", kSelectionTargets);
const bool kE2eeTargets = SetTargets("BM_Selection/e2ee", kSelectionTargets);
const bool kJyTargets =
    SetTargets("BM_Selection/jy", {{"first_ms", Want::AtMost, 3300 * 1.2}, {"later_max_ms", Want::AtMost, 20}});

// The root after the first selection, the click that shows the largest value: the engine's text
// of the whole document and what the window does with it (the headless window only keeps it).
// Each root click follows a click on a leaf, so no result is reused. The window's own share
// (taking the text into the result box) is measured by bench/app/qt.
void BM_RootSelection(benchmark::State& state, app::Mode mode) {
  const std::string& document = bench::FiftyMegabyteDocument();
  for (auto _ : state) {
    ImportedWindow imported(app::RadioOf(mode), document);
    app::HeadlessServices& window = imported.window;
    const std::vector<int> leaves = SpreadLeaves(window.Tree(), 5);
    window.SetCurrentItem(leaves[0]);  // the first selection parses
    std::vector<double> roots;
    for (int leaf : leaves) {
      window.SetCurrentItem(leaf);
      const auto start = Clock::now();
      window.SetCurrentItem(0);
      roots.push_back(Ms(start));
    }
    std::sort(roots.begin(), roots.end());
    state.SetIterationTime(roots[roots.size() / 2] / 1000);
    state.counters["root_median_ms"] = roots[roots.size() / 2];
    state.counters["root_max_ms"] = roots.back();
    state.counters["result_MB"] = static_cast<double>(window.TextLength(app::EditBox::Result)) / 1048576.0;
  }
}
BENCHMARK_CAPTURE(BM_RootSelection, zy, app::Mode::Zy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_RootSelection, hx, app::Mode::Hx)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_RootSelection, e2ee, app::Mode::E2ee)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_RootSelection, jy, app::Mode::Jy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Find over a million items, the match in the last one (the benchmark's time includes the
// selection that the match runs).
void BM_FindMillionItems(benchmark::State& state) {
  std::string source = "[";
  source.reserve(2'100'000);
  for (int i = 0; i < 999'998; ++i) source += "0,";
  source += "\"needle\"]";
  for (auto _ : state) {
    ImportedWindow imported(app::RadioButton::Zy, source);
    app::HeadlessServices& window = imported.window;
    app::MainCommands& commands = imported.commands;
    window.SetText(app::EditBox::Find, "needle");
    const auto start = Clock::now();
    commands.OnFindClicked();
    state.SetIterationTime(Ms(start) / 1000);
    state.counters["items"] = window.TreeItemCount();
    state.counters["match"] = window.CurrentItem();
    state.counters["dispatches"] = window.DispatchCount();
  }
}
BENCHMARK(BM_FindMillionItems)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
const bool kFindTargets = SetTargets("BM_FindMillionItems", {{"seconds", Want::AtMost, 1.0}});

}  // namespace

QOXA_BENCHMARK_MAIN()
