// Whole commands as the user runs them: qoxa-json-cli started as a process on the generated
// 50 MB document (written as UTF-8), its output sent to /dev/null, timed from start to exit,
// with the CPU time and the peak memory of the process. Peers run on the same file in the same
// run: `jq .` (when installed) and, when QOXA_RAPIDJSON_PEER names one, a RapidJSON parse and
// pretty-print program (`PEER FILE`, writing to standard output).
//
// Targets: format at least 3 times faster than jq and within 2 times of the RapidJSON peer (both
// read off the rows of the same run); compact within 0.5 s; parse --engine zy at 100 MB/s or
// more. When QOXA_RAPIDJSON_PARSE_PEER names a program that only parses its FILE into a
// RapidJSON DOM, the first selection of each Mode (`select --mode M --item 100`) and compact are
// compared with it by the least CPU time of a run (`cpu_times_of_rapidjson_parse`): jy at most
// 1.5 times, compact at most 0.3 times. With QOXA_BENCH_1GB=1 the 1 GB document (20 copies of the 50 MB one in an
// array) is written too, for tree (30 s, 5 GB) and parse --engine doc (8 s).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/GeneratedDocument.h"
#include "bench/common/Targets.h"
#include "platform/CodePage.h"
#include "platform/ProcessFigures.h"

namespace {

using Clock = std::chrono::steady_clock;
using qoxa::bench::SetTargets;
using qoxa::bench::Want;

const std::string& FiftyMegabyteFile() {
  static const std::string path =
      qoxa::bench::WriteUtf8Copy(qoxa::bench::FiftyMegabyteDocument(), "qoxa_cli_bench.json");
  return path;
}

const std::string& GigabyteFile() {
  static const std::string path = [] {
    const std::string path = (std::filesystem::temp_directory_path() / "qoxa_cli_bench_1g.json").string();
    const std::string utf8 = qoxa::platform::Gb18030ToUtf8(qoxa::bench::FiftyMegabyteDocument());
    std::ofstream out(path, std::ios::binary);
    out << '[';
    for (int i = 0; i < 20; ++i) out << (i > 0 ? "," : "") << utf8;
    out << ']';
    return path;
  }();
  return path;
}

struct ProcessFigures {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  double peakMb = 0;
  int status = -1;
};

// Runs the program with its output thrown away and waits for it.
ProcessFigures RunProcess(const std::vector<std::string>& args) {
  const qoxa::platform::ProgramFigures run = qoxa::platform::RunProgramMeasured(args);
  ProcessFigures figures;
  figures.wallSeconds = run.wallSeconds;
  figures.cpuSeconds = run.cpuSeconds;
  figures.peakMb = run.peakMemoryBytes / (1024.0 * 1024.0);
  figures.status = run.exitCode;
  return figures;
}

// The least CPU time of a run of the last command RunCommand ran.
double leastCpuSeconds = 0;

// Runs the command once per iteration; answers the least wall-clock time of a run.
double RunCommand(benchmark::State& state, std::vector<std::string> args, const std::string& file) {
  args.push_back(file);
  ProcessFigures figures;
  double cpu = 0, peak = 0, least = 0;
  leastCpuSeconds = 0;
  for (auto _ : state) {
    figures = RunProcess(args);
    state.SetIterationTime(figures.wallSeconds);
    cpu += figures.cpuSeconds;
    if (leastCpuSeconds == 0 || figures.cpuSeconds < leastCpuSeconds) leastCpuSeconds = figures.cpuSeconds;
    peak = std::max(peak, figures.peakMb);
    if (least == 0 || figures.wallSeconds < least) least = figures.wallSeconds;
  }
  if (figures.status != 0) state.SkipWithError("the process failed");
  const double fileMb = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["peak_MB"] = peak;
  state.counters["file_MB"] = fileMb;
  state.counters["decimal_MB_per_s"] =
      benchmark::Counter(fileMb * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  return least;
}

// The peers' least times on the 50 MB document, for the comparison with format.
double jqSeconds = 0;
double rapidJsonSeconds = 0;

std::vector<std::string> Cli(std::initializer_list<const char*> args) {
  std::vector<std::string> all{QOXA_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

void BM_JqFormat(benchmark::State& state) {
  if (!std::filesystem::exists("/usr/bin/jq")) return state.SkipWithError("jq is not installed");
  jqSeconds = RunCommand(state, {"/usr/bin/jq", "."}, FiftyMegabyteFile());
}
void BM_RapidJsonFormat(benchmark::State& state) {
  const char* peer = std::getenv("QOXA_RAPIDJSON_PEER");
  if (peer == nullptr) return state.SkipWithError("set QOXA_RAPIDJSON_PEER to a RapidJSON pretty-print program");
  rapidJsonSeconds = RunCommand(state, {peer}, FiftyMegabyteFile());
}
void BM_Format(benchmark::State& state) {
  const double seconds = RunCommand(state, Cli({"format"}), FiftyMegabyteFile());
  if (jqSeconds > 0) state.counters["times_faster_than_jq"] = jqSeconds / seconds;
  if (rapidJsonSeconds > 0) state.counters["times_of_rapidjson"] = seconds / rapidJsonSeconds;
}
// The RapidJSON parse peer's least CPU time, for the comparison with the first selections.
double rapidJsonParseCpu = 0;

void BM_RapidJsonParse(benchmark::State& state) {
  const char* peer = std::getenv("QOXA_RAPIDJSON_PARSE_PEER");
  if (peer == nullptr) return state.SkipWithError("set QOXA_RAPIDJSON_PARSE_PEER to a RapidJSON parse program");
  RunCommand(state, {peer}, FiftyMegabyteFile());
  rapidJsonParseCpu = leastCpuSeconds;
}
void CompareWithParse(benchmark::State& state) {
  if (rapidJsonParseCpu > 0) state.counters["cpu_times_of_rapidjson_parse"] = leastCpuSeconds / rapidJsonParseCpu;
}
void BM_Compact(benchmark::State& state) {
  RunCommand(state, Cli({"compact"}), FiftyMegabyteFile());
  CompareWithParse(state);
}
void BM_Select(benchmark::State& state, const char* mode) {
  RunCommand(state, Cli({"select", "--mode", mode, "--item", "100"}), FiftyMegabyteFile());
  CompareWithParse(state);
}
void BM_ParseZy(benchmark::State& state) { RunCommand(state, Cli({"parse", "--engine", "zy"}), FiftyMegabyteFile()); }
void BM_ParseDoc(benchmark::State& state) { RunCommand(state, Cli({"parse", "--engine", "doc"}), FiftyMegabyteFile()); }
void BM_Tree(benchmark::State& state) { RunCommand(state, Cli({"tree"}), FiftyMegabyteFile()); }

void BM_Tree1GB(benchmark::State& state) { RunCommand(state, Cli({"tree"}), GigabyteFile()); }
void BM_ParseDoc1GB(benchmark::State& state) { RunCommand(state, Cli({"parse", "--engine", "doc"}), GigabyteFile()); }

// The peers first, so that format can be compared with them.
BENCHMARK(BM_JqFormat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RapidJsonFormat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Format)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RapidJsonParse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Compact)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Select, jy, "jy")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Select, zy, "zy")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Select, hx, "hx")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Select, e2ee, "e2ee")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseZy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseDoc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Tree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

const bool kTargets =
    SetTargets("BM_Format", {{"times_faster_than_jq", Want::AtLeast, 3}, {"times_of_rapidjson", Want::AtMost, 2}}) &&
    SetTargets("BM_Compact", {{"seconds", Want::AtMost, 0.5}, {"cpu_times_of_rapidjson_parse", Want::AtMost, 0.3}}) &&
    SetTargets("BM_Select/jy", {{"cpu_times_of_rapidjson_parse", Want::AtMost, 1.5}}) &&
    SetTargets("BM_ParseZy", {{"decimal_MB_per_s", Want::AtLeast, 100}}) &&
    SetTargets("BM_Tree1GB", {{"seconds", Want::AtMost, 30}, {"peak_MB", Want::AtMost, 5000}}) &&
    SetTargets("BM_ParseDoc1GB", {{"seconds", Want::AtMost, 8}});

}  // namespace

int main(int argc, char** argv) {
  if (const char* big = std::getenv("QOXA_BENCH_1GB"); big != nullptr && std::string(big) == "1") {
    benchmark::RegisterBenchmark("BM_Tree1GB", BM_Tree1GB)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_ParseDoc1GB", BM_ParseDoc1GB)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  return qoxa::bench::RunBenchmarks(argc, argv);
}
