#include "app/EngineMemory.h"

#include "platform/SystemInfo.h"

namespace qoxa::app {

// The peak factors, measured by bench/app/EngineMemoryBench.cpp on two documents of 50 MB (the
// generated one and one of small records): each work's peak growth over the text's size, the text
// already held and the result kept alive; the larger of the two documents, rounded up.
// They belong to the engines as they are: after a change to an engine's memory, run
//   build/bench/app/qoxa_app_bench --benchmark_filter=BM_EnginePeak
// and write the figures here; a row whose figure passes the factor here reports NOT met.
PeakFactors PeakPerTextByte(MemoryUser user) {
  switch (user) {
    // Measured: resident 3.04 / 3.90 (generated / records), address space 4.45 / 6.79. The
    // document reads the text where it is and decodes the strings whose escapes change them
    // beside it (the generated document holds many); a text it shares with the window costs it
    // nothing more.
    case MemoryUser::TreeDocument: return {4.0, 7.0};
    // 7.88 / 9.28, 11.8 / 14.1: the new text is written beside the document.
    case MemoryUser::Format: return {9.5, 14.5};
    // 1.65 / 2.63, 2.64 / 2.86: a compact document reading the text it was handed (the
    // selection's parse, whose copy of the source box's text the document keeps). A parse not
    // handed the text (a lookup that reads the source box) copies it first, one more: 2.65 / 3.63,
    // 3.64 / 3.86.
    case MemoryUser::Zy: return {4.0, 4.0};
    // hx 0.54 / 0.69, 0.53 / 0.69 (strict JSON checked by a grammar pass and read in the text it
    // was handed, with an index of container ends made at its size at once); E2EE holds the same
    // document and measures the same. A parse not handed the text (Parse, LoadJson) copies it
    // first, one more: 1.54 / 1.69.
    case MemoryUser::Hx: return {1.75, 1.75};
    case MemoryUser::E2ee: return {1.75, 1.75};
  }
  return {16.0, 16.0};
}

bool PeakFits(MemoryUser user, size_t textBytes, unsigned long long availableBytes,
              unsigned long long addressSpaceRoomBytes) {
  // The process's expected peak is what it holds now plus the work's growth; what it can reach is
  // what it holds plus what the system can still give it: the work fits when its growth fits.
  const PeakFactors factors = PeakPerTextByte(user);
  const auto text = static_cast<double>(textBytes);
  return factors.resident * text <= static_cast<double>(availableBytes) &&
         factors.addressSpace * text <= static_cast<double>(addressSpaceRoomBytes);
}

void CheckMemoryFor(MemoryUser user, size_t textBytes) {
  if (!PeakFits(user, textBytes, platform::AvailableMemoryBytes(), platform::AddressSpaceRoomBytes()))
    throw MemoryRefused();
}

}  // namespace qoxa::app
