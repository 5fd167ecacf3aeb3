#pragma once
// Every benchmark prints its figures beside their targets. A benchmark file registers the targets
// of its benchmarks; QOXA_BENCHMARK_MAIN runs them with a console reporter that ends each row
// with the verdicts, for example
//   BM_Parse  ...  decimal_MB_per_s=121.3  [decimal_MB_per_s 121 >= 100: met]
// A benchmark without a target is there for comparison and says so.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

namespace qoxa::bench {

enum class Want { AtLeast, AtMost };

struct Target {
  std::string figure;  // a counter the benchmark sets, or "seconds": the real time of one iteration
  Want want;
  double limit;
};

// Registers the targets of a benchmark: `benchmark` is its name as registered (BENCHMARK's
// function name, with a BENCHMARK_CAPTURE's suffix: "BM_Selection/zy"). Meant for a namespace-scope
// initialiser: const bool kTargets = SetTargets("BM_Parse", {{"decimal_MB_per_s", Want::AtLeast, 100}});
bool SetTargets(const std::string& benchmark, std::vector<Target> targets);

// The rate of `bytes` handled per iteration, in two units: Google Benchmark's bytes_per_second
// (binary megabytes) and the counter "decimal_MB_per_s" (10^6 bytes), the unit of the targets.
// Both count per CPU second, unless the benchmark uses real time.
void SetBytesPerIteration(benchmark::State& state, size_t bytes);

// Runs the benchmarks chosen on the command line (the usual --benchmark_... flags) and prints them
// with their targets; another --benchmark_format than console prints them without.
int RunBenchmarks(int argc, char** argv);

}  // namespace qoxa::bench

#define QOXA_BENCHMARK_MAIN() \
  int main(int argc, char** argv) { return qoxa::bench::RunBenchmarks(argc, argv); }
