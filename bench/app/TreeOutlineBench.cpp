// The outline of open items behind the tree view, over the items of the generated 50 MB document
// (about five million): made when a tree is shown, everything opened below the root, a row's item
// and an item's row (what each paint, click and key asks), one item opened and closed.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "app/TreeImport.h"
#include "app/TreeItems.h"
#include "app/TreeOutline.h"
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

}  // namespace
