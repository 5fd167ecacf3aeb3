// The peak memory of each engine that reads the whole source text, per byte of the text: the
// factors the memory check before that work uses (app/EngineMemory.cpp). Each row reads the
// generated 50 MB document once with what it made kept alive, and reports the growth of the
// process's peak resident memory (peak_x_text) and of its peak address space (address_x_text,
// sampled every millisecond by a thread of its own) over the text's size beside the factors of
// the table: "met" while the table covers the engine as it is now. A second document of about the
// same size holds small records (short names, small numbers, literals): many values per byte,
// the costlier shape for engines that keep a record per value. The table takes the larger figure.
//
// Re-measure after changing an engine's memory:
//   build/bench/app/qoxa_app_bench --benchmark_filter=BM_EnginePeak
// and write each peak_x_text into app/EngineMemory.cpp, rounded up.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app/EngineMemory.h"
#include "app/FormatWork.h"
#include "app/TreeImport.h"
#include "bench/common/GeneratedDocument.h"
#include "bench/common/Targets.h"
#include "formatengine/JsonCodec.h"
#include "platform/HeapReuse.h"
#include "platform/SystemInfo.h"
#include "standins/CometJson.h"
#include "standins/E2eeStore.h"
#include "zyengine/ZyJson.h"

namespace {

using namespace qoxa;
using app::MemoryUser;
using bench::SetTargets;
using bench::Want;

enum class Document { Generated, Records };

// About 50 MB of records such as {"id":17,"值":[1.5e3,-0,true,null,"😀"],"a b":{"深":{"k":119}}}.
const std::string& RecordsDocument() {
  static const std::string text = [] {
    const std::string generated = bench::FiftyMegabyteDocument();
    std::string records = "[";
    for (int i = 0; records.size() < generated.size(); ++i) {
      if (i > 0) records += ',';
      records += "{\"id\":" + std::to_string(i) +
                 ",\"\xd6\xb5\":[1.5e3,-0,true,null,\"\x95\x32\x82\x36\"],\"a b\":{\"\xc9\xee\":{\"k\":" +
                 std::to_string(i * 7 % 1000) + "}}}";
    }
    return records + "]";
  }();
  return text;
}

// The largest address space the process maps, sampled by a thread from Restart on.
class AddressSpacePeak {
 public:
  AddressSpacePeak()
      : sampler_([this] {
          while (!stop_) {
            Sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {
    // The sampler's first reading has given it what it keeps for its own (its heap): from then on
    // the figures are the work's.
    while (peak_ == 0) std::this_thread::yield();
  }
  ~AddressSpacePeak() {
    stop_ = true;
    sampler_.join();
  }
  void Restart() { peak_ = platform::AddressSpaceBytes(); }
  unsigned long long Peak() {
    Sample();
    return peak_;
  }

 private:
  void Sample() {
    const unsigned long long now = platform::AddressSpaceBytes();
    unsigned long long seen = peak_;
    while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
    }
  }
  std::atomic<unsigned long long> peak_{0};
  std::atomic<bool> stop_{false};
  std::thread sampler_;
};

// Runs `read` on its own copy of the document (made before the measurement starts: the works
// take over or read a text the window already holds) and sets the peak counters.
void MeasurePeak(benchmark::State& state, Document document,
                 const std::function<std::shared_ptr<const void>(std::string&&)>& read) {
  for (auto _ : state) {
    std::string text = document == Document::Generated ? bench::FiftyMegabyteDocument() : RecordsDocument();
    const double textBytes = static_cast<double>(text.size());
    AddressSpacePeak addressSpace;
    platform::ReturnFreedMemory();
    platform::ResetPeakResidentMemory();
    addressSpace.Restart();
    const auto before = static_cast<double>(platform::ResidentMemoryBytes());
    const auto mappedBefore = static_cast<double>(platform::AddressSpaceBytes());
    const std::shared_ptr<const void> made = read(std::move(text));
    const double growth = static_cast<double>(platform::PeakResidentMemoryBytes()) - before;
    const double mappedGrowth = static_cast<double>(addressSpace.Peak()) - mappedBefore;
    state.counters["peak_growth_MB"] = growth / 1048576.0;
    state.counters["peak_x_text"] = growth / textBytes;
    state.counters["address_x_text"] = mappedGrowth / textBytes;
  }
}

// Registers BM_EnginePeak/<name>/generated and .../records.
void Register(const std::string& name, MemoryUser user,
              std::function<std::shared_ptr<const void>(std::string&&)> read) {
  for (const auto& [document, suffix] :
       {std::pair{Document::Generated, "/generated"}, std::pair{Document::Records, "/records"}}) {
    const std::string full = "BM_EnginePeak/" + name + suffix;
    benchmark::RegisterBenchmark(
        full.c_str(), [read, document = document](benchmark::State& state) { MeasurePeak(state, document, read); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    const app::PeakFactors factors = app::PeakPerTextByte(user);
    SetTargets(full, {{"peak_x_text", Want::AtMost, factors.resident},
                      {"address_x_text", Want::AtMost, factors.addressSpace}});
  }
}

const bool kRegistered = [] {
  Register("import", MemoryUser::TreeDocument, [](std::string&& text) -> std::shared_ptr<const void> {
    return app::ComputeTreeItems(std::move(text), app::Mode::Jy, {});
  });
  Register("format", MemoryUser::Format, [](std::string&& text) -> std::shared_ptr<const void> {
    const format::JsonCodec codec;
    auto formatted = std::make_shared<std::optional<app::FormattedText>>();
    *formatted = app::FormatSourceText(codec, std::move(text));
    return formatted;
  });
  // The Modes' engines read the window's text where it is: the text stays held beside them.
  // The documents of zy, hx and E2EE keep reading the text they were given.
  Register("zy", MemoryUser::Zy, [](std::string&& text) -> std::shared_ptr<const void> {
    auto held = std::make_shared<const std::string>(std::move(text));
    auto zy = std::make_shared<zy::ZyJson>();
    zy->ParseShared(*held, held);
    return zy;
  });
  Register("hx", MemoryUser::Hx, [](std::string&& text) -> std::shared_ptr<const void> {
    auto held = std::make_shared<const std::string>(std::move(text));
    auto hx = std::make_shared<standins::CometJson>();
    hx->ParseShared(*held, held);
    return hx;
  });
  Register("e2ee", MemoryUser::E2ee, [](std::string&& text) -> std::shared_ptr<const void> {
    auto held = std::make_shared<const std::string>(std::move(text));
    auto table = std::make_shared<standins::E2eeKeyValueTable>();
    table->LoadJsonShared(*held, held);
    return table;
  });
  return true;
}();

}  // namespace
