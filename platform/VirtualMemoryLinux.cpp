// VirtualMemory on Linux: anonymous private mappings, mremap to grow them, MADV_FREE for pages
// kept for later, MADV_DONTNEED (which holds the memory map for reading only, one piece at a time)
// for pages given back now.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "platform/SystemInfo.h"
#include "platform/VirtualMemory.h"

namespace qoxa::platform {

void* MapPages(size_t bytes, PagesPresent present) {
  const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (present == PagesPresent::AtOnce ? MAP_POPULATE : 0);
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

void* GrowPages(void* pages, size_t bytes, size_t newBytes) {
  void* grown = mremap(pages, bytes, newBytes, MREMAP_MAYMOVE);
  return grown == MAP_FAILED ? nullptr : grown;
}

void UnmapPages(void* pages, size_t bytes) { munmap(pages, bytes); }

void MarkPagesUnused(void* pages, size_t bytes) { madvise(pages, bytes, MADV_FREE); }

void ReleasePagesInPieces(void* start, size_t bytes) {
  constexpr uintptr_t kPiece = uintptr_t{8} << 20;
  const uintptr_t page = PageBytes();
  const auto begin = reinterpret_cast<uintptr_t>(start);
  const uintptr_t from = (begin + page - 1) / page * page;
  const uintptr_t to = (begin + bytes) / page * page;
  for (uintptr_t at = from; at < to; at += kPiece)
    madvise(reinterpret_cast<void*>(at), std::min(kPiece, to - at), MADV_DONTNEED);
}

}  // namespace qoxa::platform
