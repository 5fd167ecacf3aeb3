#include "app/EngineMemory.h"

#include "platform/SystemInfo.h"

namespace qoxa::app {

// The peak factors, measured by bench/app/EngineMemoryBench.cpp on two documents of 50 MB (the
// generated one and one of small records): each engine's peak resident growth over the text's
// size, the text already held and the result kept alive; the larger of the two, rounded up.
// They belong to the engines as they are: after a change to an engine's memory, run
//   build/bench/app/qoxa_app_bench --benchmark_filter=BM_EnginePeak
// and write the figures here; a row whose figure passes the factor here reports NOT met.
double PeakPerTextByte(MemoryUser user) {
  switch (user) {
    case MemoryUser::TreeDocument: return 4.0;  // 2.69 generated, 3.90 records
    case MemoryUser::Format: return 9.5;        // 7.88 generated, 9.28 records (the new text included)
    case MemoryUser::Zy: return 8.0;            // 7.83 generated, 3.80 records
    case MemoryUser::Hx: return 6.5;            // 4.94 generated, 6.27 records
    case MemoryUser::E2ee: return 6.5;          // 4.94 generated, 6.27 records
  }
  return 16.0;
}

bool PeakFits(MemoryUser user, size_t textBytes, unsigned long long roomBytes) {
  // The process's expected peak is what it holds now plus the work's growth; what it can reach is
  // what it holds plus the room the system gives it: the work fits when its growth fits the room.
  const double peak = PeakPerTextByte(user) * static_cast<double>(textBytes);
  return peak <= static_cast<double>(roomBytes);
}

void CheckMemoryFor(MemoryUser user, size_t textBytes) {
  if (!PeakFits(user, textBytes, platform::MemoryRoomBytes())) throw MemoryRefused();
}

}  // namespace qoxa::app
