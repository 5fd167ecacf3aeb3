#pragma once
// The outcome of an engine's parse of the source text, the same type for every engine.
#include <cstddef>
#include <string>

namespace qoxa::app {

// How an engine's parse of the source text ended.
enum class ParseCode {
  Ok,
  Unreadable,   // the engine cannot read the text
  TimeLimit,    // stopped by its time limit (jy)
  MemoryLimit,  // stopped by its memory limit (jy)
  Unavailable,  // this build has no such engine (jy where its worker is not built)
};

// One outcome for every engine's parse: its code, the message the result box shows for it
// (GB18030; empty when Ok) and, where the engine says, the byte offset where reading stopped.
struct ParseOutcome {
  static constexpr size_t kNoPlace = static_cast<size_t>(-1);
  ParseCode code = ParseCode::Ok;
  std::string message;
  size_t place = kNoPlace;
  bool Ok() const { return code == ParseCode::Ok; }
};

}  // namespace qoxa::app
