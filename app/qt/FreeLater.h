#pragma once
// Big things the window's thread lets go of are freed on a thread of their own: giving tens of
// megabytes back to the system takes milliseconds (more on a busy machine) that the window's
// thread need not spend. Small things are freed at once.
#include <cstddef>
#include <memory>
#include <thread>
#include <utility>

namespace qoxa::qt {

// Things of fewer items than this are freed at once.
constexpr size_t kFreeLaterItems = size_t{1} << 18;

// Takes `thing` (moved in) of `items` items and frees it. Never throws: when no thread can be had
// (or no memory for handing it over), it is freed here.
template <class Thing>
void FreeLater(Thing thing, size_t items) noexcept {
  if (items < kFreeLaterItems) return;  // freed here
  try {
    std::thread([held = std::make_unique<Thing>(std::move(thing))]() mutable { held.reset(); }).detach();
  } catch (...) {
  }
}

}  // namespace qoxa::qt
