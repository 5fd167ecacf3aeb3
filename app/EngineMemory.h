#pragma once
// How much memory each engine takes at its peak for a text, and the check made before one reads
// a text: work that would not fit is refused at once with the message of memory running out,
// instead of running into the system's limit (or its out-of-memory killer) half way.
#include <cstddef>
#include <new>

namespace qoxa::app {

// The works whose peak grows with the text.
enum class MemoryUser {
  TreeDocument,  // the import: the tree document over its copy of the text, and the items
  Format,        // the format command: its tree document and the text written
  Zy,            // the zy engine's parse
  Hx,            // the hx stand-in's parse
  E2ee,          // the E2EE stand-ins' load
};

// The process's peak growth while `user` reads a text, per byte of the text.
double PeakPerTextByte(MemoryUser user);

// Whether `user`'s expected peak for a text of `textBytes` fits in `roomBytes`.
bool PeakFits(MemoryUser user, size_t textBytes, unsigned long long roomBytes);

// What the check throws: the same as an allocation that failed, so that the command stops with
// the same message where every exception stops it.
class MemoryRefused : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "not enough memory for the work"; }
};

// Before `user` reads a text of `textBytes`: throws MemoryRefused when its expected peak does
// not fit in the memory the process can still take (platform::MemoryRoomBytes).
void CheckMemoryFor(MemoryUser user, size_t textBytes);

}  // namespace qoxa::app
