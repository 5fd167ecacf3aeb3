#pragma once
// Memory running out, made to happen in the test's own process: while an AddressSpaceCap lives,
// the process's soft address-space limit is what it has mapped now plus `headroom` bytes, so
// that a bigger allocation fails (std::bad_alloc) and the memory check sees that little room.
// The destructor puts the limit back (a soft limit may be raised again up to the hard one).
// Windows has no such limit a process sets on itself: there the cap is never active and the
// tests that need it skip.
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <cstddef>
#include <fstream>
#include <string>

namespace qoxa::testing {

class AddressSpaceCap {
 public:
  explicit AddressSpaceCap(size_t headroom) {
#if defined(_WIN32)
    (void)headroom;
#else
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer maps its shadow and its heap as it goes: under a limit this close it
    // ends the process itself. Such a build checks nothing here.
    (void)headroom;
    return;
#endif
    if (getrlimit(RLIMIT_AS, &saved_) != 0) return;
    rlimit lowered = saved_;
    lowered.rlim_cur = MappedBytes() + headroom;
    if (saved_.rlim_max != RLIM_INFINITY && lowered.rlim_cur > saved_.rlim_max) return;
    active_ = setrlimit(RLIMIT_AS, &lowered) == 0;
#endif
  }
  ~AddressSpaceCap() {
#if !defined(_WIN32)
    if (active_) setrlimit(RLIMIT_AS, &saved_);
#endif
  }
  AddressSpaceCap(const AddressSpaceCap&) = delete;
  AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

  // False when the limit could not be lowered (the test then checks nothing).
  bool Active() const { return active_; }

  // The process's mapped address space (VmSize), in bytes.
  static size_t MappedBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
    return 0;
  }

 private:
#if !defined(_WIN32)
  rlimit saved_{};
#endif
  bool active_ = false;
};

}  // namespace qoxa::testing
