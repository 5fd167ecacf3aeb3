// Typed paths and the comparison of the engines on the generated 50 MB document, Mode by Mode,
// after the Mode's first selection: each leaf's path typed back and read (its item selected, its
// value shown), a path that stops with the names offered (the leaf's last name missing its last
// letter), and the comparison of the four engines once all have parsed.
// Targets: a typed path within 50 ms, a path that stops within 100 ms, a comparison within 100 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/HeadlessServices.h"
#include "app/MainCommands.h"
#include "bench/common/GeneratedDocument.h"
#include "bench/common/Targets.h"

namespace {

using namespace qoxa;
using bench::SetTargets;
using bench::Want;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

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

// Members without children spread over the whole tree, whose path ends in a name.
std::vector<int> SpreadNamedLeaves(app::HeadlessServices& window, app::MainCommands& commands, int wanted) {
  const app::TreeItems& tree = window.Tree();
  std::vector<int> leaves;
  const int n = static_cast<int>(tree.Size());
  for (int k = 1; k <= wanted * 4 && static_cast<int>(leaves.size()) < wanted; ++k) {
    int i = static_cast<int>(static_cast<long long>(n - 1) * k / (wanted * 4));
    while (i < n - 1 && tree.Parent(static_cast<size_t>(i + 1)) == i) ++i;
    const std::string path = commands.PathTable().At(static_cast<size_t>(i));
    if (!path.empty() && path.back() != ']' && (leaves.empty() || leaves.back() != i)) leaves.push_back(i);
  }
  return leaves;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_TypedPath(benchmark::State& state, app::Mode mode) {
  const std::string& document = bench::FiftyMegabyteDocument();
  for (auto _ : state) {
    ImportedWindow imported(app::RadioOf(mode), document);
    app::HeadlessServices& window = imported.window;
    app::MainCommands& commands = imported.commands;
    const std::vector<int> leaves = SpreadNamedLeaves(window, commands, 11);
    window.SetCurrentItem(leaves[0]);  // the first selection parses
    std::vector<double> found, stops;
    int named = 0;
    for (int leaf : leaves) {
      window.SetCurrentItem(leaf);
      const std::string path = window.Text(app::EditBox::Path);
      window.SetText(app::EditBox::Path, path);
      auto start = Clock::now();
      named += commands.OnPathEntered().found ? 1 : 0;
      found.push_back(Ms(start));
      window.SetText(app::EditBox::Path, path.substr(0, path.size() - 1));
      start = Clock::now();
      commands.OnPathEntered();
      stops.push_back(Ms(start));
    }
    state.SetIterationTime(Median(found) / 1000);
    state.counters["typed_median_ms"] = Median(found);
    state.counters["typed_max_ms"] = *std::max_element(found.begin(), found.end());
    state.counters["stop_median_ms"] = Median(stops);
    state.counters["stop_max_ms"] = *std::max_element(stops.begin(), stops.end());
    state.counters["named"] = named;
    state.counters["paths"] = static_cast<double>(leaves.size());
  }
}
BENCHMARK_CAPTURE(BM_TypedPath, zy, app::Mode::Zy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_TypedPath, hx, app::Mode::Hx)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_TypedPath, e2ee, app::Mode::E2ee)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_TypedPath, jy, app::Mode::Jy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
const std::vector<bench::Target> kTypedTargets = {{"typed_max_ms", Want::AtMost, 50}, {"stop_max_ms", Want::AtMost, 100}};
const bool kZyTargets = SetTargets("BM_TypedPath/zy", kTypedTargets);
const bool kHxTargets = SetTargets("BM_TypedPath/hx", kTypedTargets);
const bool kE2eeTargets = SetTargets("BM_TypedPath/e2ee", kTypedTargets);
const bool kJyTargets = SetTargets("BM_TypedPath/jy", kTypedTargets);

// The first comparison parses every engine (not timed as a target); the later ones read the parses.
void BM_Comparison(benchmark::State& state) {
  const std::string& document = bench::FiftyMegabyteDocument();
  for (auto _ : state) {
    ImportedWindow imported(app::RadioButton::Zy, document);
    app::HeadlessServices& window = imported.window;
    app::MainCommands& commands = imported.commands;
    const std::vector<int> leaves = SpreadNamedLeaves(window, commands, 11);
    auto start = Clock::now();
    commands.OnCompareEngines(leaves[0]);
    const double first = Ms(start);
    std::vector<double> later;
    for (int leaf : leaves) {
      start = Clock::now();
      commands.OnCompareEngines(leaf);
      later.push_back(Ms(start));
    }
    start = Clock::now();
    commands.OnCompareEngines(0);
    const double root = Ms(start);
    state.SetIterationTime(Median(later) / 1000);
    state.counters["first_with_parses_ms"] = first;
    state.counters["later_median_ms"] = Median(later);
    state.counters["later_max_ms"] = *std::max_element(later.begin(), later.end());
    state.counters["root_ms"] = root;
  }
}
BENCHMARK(BM_Comparison)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
const bool kComparisonTargets = SetTargets("BM_Comparison", {{"later_max_ms", Want::AtMost, 100}});

}  // namespace
