/*
 * Collects the targets of benchmarks by registered name and checks them when each run is printed.
 * SetTargets fills a shared map at static initialisation. RunBenchmarks installs TargetReporter
 * only for console output. The reporter appends to each row's label the verdicts that Verdicts
 * computes from the run's time or counters. SetBytesPerIteration supplies the decimal_MB_per_s
 * counter that most targets use.
 */
#include "bench/common/Targets.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "platform/ProcessFigures.h"

namespace qoxa::bench {
namespace {

// A function-local static, so SetTargets called from another file's namespace-scope initialiser
// finds the map constructed, whatever the initialisation order.
std::map<std::string, std::vector<Target>>& Registry() {
  static std::map<std::string, std::vector<Target>> targets;
  return targets;
}

std::string Number(double value) {
  char text[32];
  // From 1000 up, no decimals (1234.6 gives "1235"); below, three significant digits (121.3 gives
  // "121").
  std::snprintf(text, sizeof text, value >= 1000 ? "%.0f" : "%.3g", value);
  return text;
}

// "[seconds 0.27 <= 0.5: met; ...]", or what is missing to tell.
std::string Verdicts(const benchmark::BenchmarkReporter::Run& run) {
  const auto found = Registry().find(run.run_name.function_name);
  if (found == Registry().end()) return "[no target: for comparison]";
  std::string text;
  for (const Target& target : found->second) {
    text += text.empty() ? "[" : "; ";
    double figure = 0;
    if (target.figure == "seconds") {
      // Converts the per-iteration real time to seconds: 270 in kMillisecond, divided by 1000,
      // gives 0.27.
      figure = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    } else if (const auto counter = run.counters.find(target.figure); counter != run.counters.end()) {
      figure = counter->second.value;
    } else {
      text += target.figure + " not measured";
      continue;
    }
    // Both limits are inclusive.
    const bool met = target.want == Want::AtLeast ? figure >= target.limit : figure <= target.limit;
    text += target.figure + " " + Number(figure) + (target.want == Want::AtLeast ? " >= " : " <= ") +
            Number(target.limit) + (met ? ": met" : ": NOT met");
  }
  return text + "]";
}

class TargetReporter : public benchmark::ConsoleReporter {
 public:
  TargetReporter() : ConsoleReporter(platform::StandardOutputIsTerminal() ? OO_Color : OO_None) {}

 protected:
  void PrintRunData(const Run& run) override {
    // Failed runs are printed unchanged, without verdicts.
    if (run.error_occurred) return ConsoleReporter::PrintRunData(run);
    Run shown = run;
    if (!shown.report_label.empty()) shown.report_label += ' ';
    shown.report_label += Verdicts(run);
    ConsoleReporter::PrintRunData(shown);
  }
};

}  // namespace

bool SetTargets(const std::string& benchmark, std::vector<Target> targets) {
  // Replaces any targets already set under the same name. It returns true so the call can
  // initialise a const bool.
  Registry()[benchmark] = std::move(targets);
  return true;
}

void SetBytesPerIteration(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  // kIsRate divides by the measured time, and 1e6 makes the unit decimal megabytes.
  state.counters["decimal_MB_per_s"] = benchmark::Counter(
      static_cast<double>(bytes) * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

int RunBenchmarks(int argc, char** argv) {
  bool console = true;
  for (int i = 1; i < argc; ++i) {
    // Scanned before Initialize removes the flags it recognises from argv. The last such flag
    // wins.
    if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0) console = std::strcmp(argv[i] + 19, "console") == 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (console) {
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace qoxa::bench
