// Find in tree's label test over a million labels, the match in the last one.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/text/LabelSearch.h"
#include "bench/common/Targets.h"

namespace {

// A million labels, the match in the last one.
void BM_LabelContainsMillionLabels(benchmark::State& state) {
  std::vector<std::string> labels;
  labels.reserve(1000000);
  for (int i = 0; i < 1000000; ++i) {
    labels.push_back("name: \xA1\xB0\xD6\xD0\xCE\xC4 record " + std::to_string(i) + "\xA1\xB1");
  }
  labels.back() += " needle";
  for (auto _ : state) {
    size_t found = labels.size();
    for (size_t i = 0; i < labels.size(); ++i) {
      if (qoxa::app::LabelContains(labels[i], "needle")) {
        found = i;
        break;
      }
    }
    if (found != labels.size() - 1) state.SkipWithError("wrong label");
  }
}
BENCHMARK(BM_LabelContainsMillionLabels)->Unit(benchmark::kMillisecond);
// Find over a million items, the match in the last one, takes under 1 s; this is its label test.
const bool kLabelTargets =
    qoxa::bench::SetTargets("BM_LabelContainsMillionLabels", {{"seconds", qoxa::bench::Want::AtMost, 1.0}});

}  // namespace
