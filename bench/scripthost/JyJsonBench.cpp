// The jy engine on the generated 50 MB document, in its worker process (what the program uses)
// next to the same engine run in this process and the engine's bare JSON reader.
//
// Targets: the worker starts within 100 ms; the first selection through the worker (start,
// parse, one lookup) is at most 20 % slower than the same in this process (compare the two rows;
// the row's own target is 20 % over the 3.3 s the in-process selection took at most); a later
// selection on the kept document takes at most 20 ms. Times are wall-clock times (most of the
// work is the worker's, not this process's).
#include <benchmark/benchmark.h>
#include <js/CompilationAndEvaluation.h>
#include <js/GlobalObject.h>
#include <js/JSON.h>
#include <js/Realm.h>
#include <js/RealmOptions.h>
#include <jsapi.h>

#include <memory>
#include <string>

#include "bench/common/GeneratedDocument.h"
#include "bench/common/Targets.h"
#include "platform/CodePage.h"
#include "scripthost/JyClient.h"
#include "scripthost/worker/JyJson.h"
#include "scripthost/worker/ScriptContext.h"

namespace {

using qoxa::bench::SetTargets;
using qoxa::bench::Want;
using qoxa::script::JyClient;
using qoxa::script::JyJson;
using qoxa::script::JyStatus;

// A small value deep in the document, as a click on a leaf asks for it.
constexpr const char* kLeafPath = "[1000].tags[0]";

void SetBytes(benchmark::State& state, const std::string& text) {
  qoxa::bench::SetBytesPerIteration(state, text.size());
}

void BM_WorkerStart(benchmark::State& state) {
  for (auto _ : state) {
    auto client = std::make_unique<JyClient>();
    if (!client->StartWorker()) state.SkipWithError("the worker did not start");
    state.PauseTiming();  // ending the worker is not part of the start
    client.reset();
    state.ResumeTiming();
  }
}

// One click on a leaf with nothing kept: a worker starts, parses the text and looks the value up.
void BM_WorkerFirstSelection(benchmark::State& state) {
  const std::string& text = qoxa::bench::FiftyMegabyteDocument();
  for (auto _ : state) {
    auto client = std::make_unique<JyClient>();
    if (!client->Parse(text).hasValue) state.SkipWithError("parse failed");
    if (client->GetValue(kLeafPath, true).text.empty()) state.SkipWithError("lookup failed");
    state.PauseTiming();
    client.reset();
    state.ResumeTiming();
  }
  SetBytes(state, text);
}

// The same click with the engine in this process: the figure the worker is held to (+20 %).
void BM_InProcessFirstSelection(benchmark::State& state) {
  const std::string& text = qoxa::bench::FiftyMegabyteDocument();
  for (auto _ : state) {
    JyJson jy;
    if (!jy.Parse(text)) state.SkipWithError("parse failed");
    if (jy.GetValue(kLeafPath, true).empty()) state.SkipWithError("lookup failed");
  }
  SetBytes(state, text);
}

// Later clicks: lookups on the document the worker keeps.
void BM_WorkerLaterSelection(benchmark::State& state) {
  const std::string& text = qoxa::bench::FiftyMegabyteDocument();
  JyClient client;
  if (!client.Parse(text).hasValue) state.SkipWithError("parse failed");
  int record = 0;
  for (auto _ : state) {
    std::string path = "[";
    path += std::to_string(record);
    path += "].name";
    record = (record + 7919) % 100000;
    const qoxa::script::JyReply reply = client.GetValue(path, true);
    if (reply.status != JyStatus::Answered || reply.text.empty()) state.SkipWithError("lookup failed");
  }
}

// The root's JSON text: the largest answer a click can ask for.
void BM_WorkerRootValue(benchmark::State& state) {
  const std::string& text = qoxa::bench::FiftyMegabyteDocument();
  JyClient client;
  if (!client.Parse(text).hasValue) state.SkipWithError("parse failed");
  for (auto _ : state) benchmark::DoNotOptimize(client.GetValue("", true));
  SetBytes(state, text);
}

// The same root's text with the engine in this process: the difference to the worker's figure
// is the transfer over the channel.
void BM_InProcessRootValue(benchmark::State& state) {
  const std::string& text = qoxa::bench::FiftyMegabyteDocument();
  JyJson jy;
  if (!jy.Parse(text)) state.SkipWithError("parse failed");
  for (auto _ : state) benchmark::DoNotOptimize(jy.GetValue("", true));
  SetBytes(state, text);
}

// The same document as a lenient text (in parentheses), which only evaluation reads.
void BM_WorkerParseEvaluated(benchmark::State& state) {
  const std::string text = "(" + qoxa::bench::FiftyMegabyteDocument() + ")";
  JyClient client;
  for (auto _ : state) {
    if (!client.Parse(text).hasValue) state.SkipWithError("parse failed");
  }
  SetBytes(state, text);
}

// Reference: the engine's JSON.parse on the same text (conversion to UTF-16 included).
void BM_EngineJsonParse(benchmark::State& state) {
  const std::string& text = qoxa::bench::FiftyMegabyteDocument();
  auto context = qoxa::script::detail::ScriptContext::ForThisThread();
  JSContext* cx = context->cx();
  static constexpr JSClass kGlobal = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr,
                                      nullptr};
  for (auto _ : state) {
    JS::RealmOptions options;
    JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kGlobal, nullptr, JS::FireOnNewGlobalHook, options));
    JSAutoRealm realm(cx, global);
    const std::u16string source = qoxa::platform::Gb18030ToUtf16(text);
    JS::RootedValue value(cx);
    if (!JS_ParseJSON(cx, source.data(), static_cast<uint32_t>(source.size()), &value))
      state.SkipWithError("JSON.parse failed");
  }
  SetBytes(state, text);
}

BENCHMARK(BM_WorkerStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_WorkerFirstSelection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InProcessFirstSelection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WorkerLaterSelection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_WorkerRootValue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InProcessRootValue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WorkerParseEvaluated)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_EngineJsonParse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

const bool kStartTargets = SetTargets("BM_WorkerStart", {{"seconds", Want::AtMost, 0.1}});
const bool kFirstTargets = SetTargets("BM_WorkerFirstSelection", {{"seconds", Want::AtMost, 3.3 * 1.2}});
const bool kLaterTargets = SetTargets("BM_WorkerLaterSelection", {{"seconds", Want::AtMost, 0.02}});

}  // namespace

QOXA_BENCHMARK_MAIN()
