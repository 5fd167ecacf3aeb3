// Whole commands as the user runs them: qoxa-json-cli started as a process on the generated
// 50 MB document (written as UTF-8), its output sent to /dev/null, timed from start to exit,
// with the CPU time and the peak memory of the process. Peers run on the same file in the same
// run: `jq .` (when installed) and, when QOXA_RAPIDJSON_PEER names one, a RapidJSON parse and
// pretty-print program (`PEER FILE`, writing to standard output).
//
// Targets: format at least 3 times faster than jq and within 2 times of the RapidJSON peer (both
// read off the rows of the same run); compact within 0.5 s; parse --engine zy at 100 MB/s or
// more. With QOXA_BENCH_1GB=1 the 1 GB document (20 copies of the 50 MB one in an array) is
// written too, for tree (30 s, 5 GB) and parse --engine doc (8 s).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs the program with its output to /dev/null and waits for it.
ProcessFigures RunProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  ProcessFigures figures;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  figures.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  figures.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  figures.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return figures;
}

void RunCommand(benchmark::State& state, std::vector<std::string> args, const std::string& file) {
  args.push_back(file);
  ProcessFigures figures;
  double cpu = 0, peak = 0;
  for (auto _ : state) {
    figures = RunProcess(args);
    state.SetIterationTime(figures.wallSeconds);
    cpu += figures.cpuSeconds;
    peak = std::max(peak, figures.peakMb);
  }
  if (figures.status != 0) state.SkipWithError("the process failed");
  const double fileMb = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["peak_MB"] = peak;
  state.counters["file_MB"] = fileMb;
  state.counters["decimal_MB_per_s"] =
      benchmark::Counter(fileMb * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

std::vector<std::string> Cli(std::initializer_list<const char*> args) {
  std::vector<std::string> all{QOXA_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

void BM_Format(benchmark::State& state) { RunCommand(state, Cli({"format"}), FiftyMegabyteFile()); }
void BM_JqFormat(benchmark::State& state) {
  if (!std::filesystem::exists("/usr/bin/jq")) return state.SkipWithError("jq is not installed");
  RunCommand(state, {"/usr/bin/jq", "."}, FiftyMegabyteFile());
}
void BM_RapidJsonFormat(benchmark::State& state) {
  const char* peer = std::getenv("QOXA_RAPIDJSON_PEER");
  if (peer == nullptr) return state.SkipWithError("set QOXA_RAPIDJSON_PEER to a RapidJSON pretty-print program");
  RunCommand(state, {peer}, FiftyMegabyteFile());
}
void BM_Compact(benchmark::State& state) { RunCommand(state, Cli({"compact"}), FiftyMegabyteFile()); }
void BM_ParseZy(benchmark::State& state) { RunCommand(state, Cli({"parse", "--engine", "zy"}), FiftyMegabyteFile()); }
void BM_ParseDoc(benchmark::State& state) { RunCommand(state, Cli({"parse", "--engine", "doc"}), FiftyMegabyteFile()); }
void BM_Tree(benchmark::State& state) { RunCommand(state, Cli({"tree"}), FiftyMegabyteFile()); }

void BM_Tree1GB(benchmark::State& state) { RunCommand(state, Cli({"tree"}), GigabyteFile()); }
void BM_ParseDoc1GB(benchmark::State& state) { RunCommand(state, Cli({"parse", "--engine", "doc"}), GigabyteFile()); }

}  // namespace

BENCHMARK(BM_Format)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JqFormat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RapidJsonFormat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Compact)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseZy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseDoc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Tree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
