#pragma once
// How much memory each engine takes at its peak for a text, and the check made before one reads
// a text: work that would not fit is refused at once with the message of memory running out,
// instead of running into the system's limit (or its out-of-memory killer) half way.
#include <cstddef>
#include <new>

namespace qoxa::app {

// The works whose peak grows with the text.
enum class MemoryUser {
  TreeDocument,  // the import: the tree document over the text, and the items
  Format,        // the format command: its tree document and the text written
  Zy,            // the zy engine's parse
  Hx,            // the hx stand-in's parse
  E2ee,          // the E2EE stand-ins' load
};

// The growth of the process's peak while a work reads a text, per byte of the text: in memory
// it touches (what the system's available memory must give) and in address space it maps
// (what an address-space limit must leave; more, where buffers are reserved and filled in part).
struct PeakFactors {
  double resident = 0;
  double addressSpace = 0;
};
PeakFactors PeakPerTextByte(MemoryUser user);

// Whether `user`'s expected peak for a text of `textBytes` fits in the available memory and in the
// address space left below the process's limit.
bool PeakFits(MemoryUser user, size_t textBytes, unsigned long long availableBytes,
              unsigned long long addressSpaceRoomBytes);

// What the check throws: the same as an allocation that failed, so that the command stops with
// the same message where every exception stops it.
class MemoryRefused : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "not enough memory for the work"; }
};

// Before `user` reads a text of `textBytes`: throws MemoryRefused when its expected peak does not
// fit in what the system can still give (platform::AvailableMemoryBytes,
// platform::AddressSpaceRoomBytes).
void CheckMemoryFor(MemoryUser user, size_t textBytes);

}  // namespace qoxa::app
