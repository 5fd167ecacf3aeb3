// The format and compact commands' work on the generated 50 MB document, and `jq .` on the same
// document written as UTF-8, in the same run:
//   format:  the command's road, a JsonDoc parse written straight back (FormatDocument), at
//            least 3 times faster than jq; the codec's node road (ParseToNode + Format, pretty,
//            key order, level 0), which writes the same text, for comparison;
//   compact: CompactWhiteSpace on the formatted text, as the command does it, in under 1 s (and
//            in under 0.5 s, the aim of the work on whole commands).
// The three Regex replacements that compact stands for and the code-page conversions of the
// formatted text are timed for comparison. Time is wall-clock time, CPU this process's own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/common/GeneratedDocument.h"
#include "bench/common/Targets.h"
#include "formatengine/JsonCodec.h"
#include "formatengine/WhiteSpaceCompactor.h"
#include "platform/CodePage.h"
#include "app/text/Regex.h"
#include "platform/ProcessFigures.h"
#include "treeengine/JsonDoc.h"

namespace {

using namespace qoxa;
using bench::SetTargets;
using bench::Want;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

using platform::FinishedChildrenCpuSeconds;
using platform::ProcessCpuSeconds;

// jq's time on the document (wall and CPU seconds), for the comparison with format.
double jqWall = 0, jqCpu = 0;

std::string FormatDocument(double* parseSeconds = nullptr, double* writeSeconds = nullptr) {
  format::JsonCodec codec;
  format::ParseResult result;
  auto start = Clock::now();
  const format::JsonNode node = codec.ParseToNode(bench::FiftyMegabyteDocument(), result);
  if (parseSeconds) *parseSeconds = Seconds(start);
  start = Clock::now();
  std::string pretty = codec.Format(node, true, false, 0);
  if (writeSeconds) *writeSeconds = Seconds(start);
  return pretty;
}

// The formatted document, made once: the text the compact command finds in the source box.
const std::string& FormattedDocument() {
  static const std::string pretty = FormatDocument();
  return pretty;
}

// `jq .` on the same document as UTF-8, as a process of its own (run first, so that format can be
// compared with it).
void BM_JqFormat(benchmark::State& state) {
  if (!std::filesystem::exists("/usr/bin/jq")) {
    state.SkipWithError("/usr/bin/jq is not installed");
    return;
  }
  const std::string path = bench::WriteUtf8Copy(bench::FiftyMegabyteDocument(), "qoxa_format_bench.json");
  const std::string command = "/usr/bin/jq . '" + path + "' > /dev/null";
  for (auto _ : state) {
    const auto start = Clock::now();
    const double before = FinishedChildrenCpuSeconds();
    if (std::system(command.c_str()) != 0) state.SkipWithError("jq failed");
    jqWall = Seconds(start);
    jqCpu = FinishedChildrenCpuSeconds() - before;
  }
  std::filesystem::remove(path);
  state.counters["jq_cpu_s"] = jqCpu;
}
BENCHMARK(BM_JqFormat)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Format against jq: the best of three runs, by wall-clock and by CPU time.
void BM_Format(benchmark::State& state) {
  double parse = 0, write = 0, bestWall = 0, bestCpu = 0;
  size_t written = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double cpu = ProcessCpuSeconds();
    written = FormatDocument(&parse, &write).size();  // the node is freed inside, as the command frees it
    const double wall = Seconds(start);
    const double used = ProcessCpuSeconds() - cpu;
    if (bestWall == 0 || wall < bestWall) bestWall = wall;
    if (bestCpu == 0 || used < bestCpu) bestCpu = used;
  }
  state.counters["parse_s"] = parse;  // of the last run
  state.counters["write_s"] = write;
  state.counters["output_MB"] = static_cast<double>(written) / 1e6;
  if (jqWall > 0) {
    state.counters["times_faster_than_jq"] = jqWall / bestWall;
    state.counters["times_faster_than_jq_cpu"] = jqCpu / bestCpu;
  }
}
BENCHMARK(BM_Format)->Unit(benchmark::kMillisecond)->Iterations(3);

// The format command's road: the tree document's parse written straight back, no node tree.
void BM_FormatFromDocument(benchmark::State& state) {
  double bestWall = 0, bestCpu = 0;
  size_t written = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double cpu = ProcessCpuSeconds();
    format::JsonCodec codec;
    tree::JsonDoc doc;
    doc.ParseText(bench::FiftyMegabyteDocument());
    std::string pretty;
    codec.FormatDocument(doc, pretty);
    written = pretty.size();
    const double wall = Seconds(start);
    const double used = ProcessCpuSeconds() - cpu;
    if (bestWall == 0 || wall < bestWall) bestWall = wall;
    if (bestCpu == 0 || used < bestCpu) bestCpu = used;
  }
  state.counters["output_MB"] = static_cast<double>(written) / 1e6;
  if (jqWall > 0) {
    state.counters["times_faster_than_jq"] = jqWall / bestWall;
    state.counters["times_faster_than_jq_cpu"] = jqCpu / bestCpu;
  }
}
BENCHMARK(BM_FormatFromDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
const bool kFormatTargets = SetTargets("BM_FormatFromDocument", {{"times_faster_than_jq", Want::AtLeast, 3}});

void BM_Compact(benchmark::State& state) {
  const std::string& pretty = FormattedDocument();
  double first = 0;
  size_t written = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::string text = pretty;  // the command reads the source box's text
    written = format::CompactWhiteSpace(text).size();
    if (first == 0) first = Seconds(start);  // on memory the process has not used before
  }
  state.counters["first_run_s"] = first;
  state.counters["output_MB"] = static_cast<double>(written) / 1e6;
}
BENCHMARK(BM_Compact)->Unit(benchmark::kMillisecond)->Iterations(3);
const bool kCompactTargets = SetTargets("BM_Compact", {{"seconds", Want::AtMost, 1.0}, {"seconds", Want::AtMost, 0.5}});

// The same result through the three Regex replacements that compact stands for.
void BM_CompactByRegex(benchmark::State& state) {
  static const char* kPatterns[3][2] = {{"{(\\s+)", "{"}, {",(\\s+)", ","}, {"(\\s+)}", "}"}};
  const std::string& pretty = FormattedDocument();
  double passes[3] = {};
  std::string result;
  for (auto _ : state) {
    std::string text = pretty;
    app::Regex regex;
    for (int i = 0; i < 3; ++i) {
      const auto start = Clock::now();
      regex.Execute(kPatterns[i][0], text);
      text = regex.Replace(kPatterns[i][1]);
      passes[i] = Seconds(start);
    }
    result = std::move(text);
  }
  for (int i = 0; i < 3; ++i) state.counters["pass" + std::to_string(i + 1) + "_s"] = passes[i];
  std::string compact = pretty;
  state.counters["same_as_compact"] = result == format::CompactWhiteSpace(compact) ? 1 : 0;
}
BENCHMARK(BM_CompactByRegex)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FormattedTextToUtf8(benchmark::State& state) {
  const std::string& pretty = FormattedDocument();
  for (auto _ : state) benchmark::DoNotOptimize(platform::Gb18030ToUtf8(pretty));
}
BENCHMARK(BM_FormattedTextToUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FormattedTextFromUtf8(benchmark::State& state) {
  const std::string utf8 = platform::Gb18030ToUtf8(FormattedDocument());
  for (auto _ : state) benchmark::DoNotOptimize(platform::Utf8ToGb18030(utf8));
}
BENCHMARK(BM_FormattedTextFromUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

QOXA_BENCHMARK_MAIN()
