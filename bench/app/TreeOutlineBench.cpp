// The outline of open items behind the tree view, over the items of the generated 50 MB document
// (about five million): made when a tree is shown, everything opened below the root, a row's item
// and an item's row (what each paint, click and key asks), one item opened and closed; and the
// longest single lookup of the tree model's rows while their index of children comes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "app/TreeImport.h"
#include "app/TreeItems.h"
#include "app/TreeOutline.h"
#include "app/TreeRows.h"
#include "bench/common/GeneratedDocument.h"

namespace {

using namespace qoxa;

const app::TreeItems& Items() {
  static const std::shared_ptr<const app::TreeItems> items =
      app::ComputeTreeItems(bench::FiftyMegabyteDocument(), app::Mode::Jy);
  return *items;
}

void BM_OutlineMade(benchmark::State& state) {
  Items();  // the import, before the timing
  for (auto _ : state) {
    app::TreeOutline outline(Items());
    benchmark::DoNotOptimize(outline.RowCount());
  }
  state.counters["items"] = static_cast<double>(Items().Size());
}
BENCHMARK(BM_OutlineMade)->Unit(benchmark::kMillisecond);

void BM_OutlineEverythingOpened(benchmark::State& state) {
  app::TreeOutline outline(Items());
  for (auto _ : state) {
    outline.SetOpenBelow(0, true);
    benchmark::DoNotOptimize(outline.RowCount());
    state.PauseTiming();
    outline.SetOpenBelow(0, false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OutlineEverythingOpened)->Unit(benchmark::kMillisecond);

// With everything open: a random row's item, then that item's row.
void BM_OutlineRowLookups(benchmark::State& state) {
  app::TreeOutline outline(Items());
  outline.SetOpenBelow(0, true);
  std::mt19937 random(1);
  for (auto _ : state) {
    const int row = static_cast<int>(random() % static_cast<unsigned>(outline.RowCount()));
    benchmark::DoNotOptimize(outline.RowOf(outline.ItemAt(row)));
  }
}
BENCHMARK(BM_OutlineRowLookups)->Unit(benchmark::kMicrosecond);

// With everything open: a random container closed and opened again.
void BM_OutlineItemClosedAndOpened(benchmark::State& state) {
  app::TreeOutline outline(Items());
  outline.SetOpenBelow(0, true);
  std::vector<int> containers;
  for (int item = 0; item < outline.ItemCount(); ++item)
    if (outline.HasChildren(item)) containers.push_back(item);
  std::mt19937 random(1);
  for (auto _ : state) {
    const int item = containers[random() % containers.size()];
    outline.SetOpen(item, false);
    outline.SetOpen(item, true);
  }
}
BENCHMARK(BM_OutlineItemClosedAndOpened)->Unit(benchmark::kMicrosecond);

// The children of the root, then of the first 10000 containers asked for one after another, as the view asks while
// the user opens and scrolls: past 4096 of them the rows build their index of every item's
// children. Arg 0 builds it in one go, Arg 1 in slices as the window does; the counter is the
// longest single lookup (what the window's thread would wait for at once).
void BM_RowsLongestLookup(benchmark::State& state) {
  std::vector<int> containers;
  for (size_t item = 0; item < Items().Size() && containers.size() < 10000; ++item)
    if (Items().ChildCount(item) > 0) containers.push_back(static_cast<int>(item));
  double longest = 0;
  for (auto _ : state) {
    app::TreeRows rows(&Items());
    if (state.range(0) == 0) rows.SetIndexSlice(SIZE_MAX);
    benchmark::DoNotOptimize(rows.ChildAt(0, 0));  // the root's children: most of the items read, either way
    for (const int item : containers) {
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(rows.ChildAt(item, 0));
      longest = std::max(longest,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  state.counters["longest_lookup_ms"] = longest;
  state.counters["items"] = static_cast<double>(Items().Size());
}
BENCHMARK(BM_RowsLongestLookup)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
