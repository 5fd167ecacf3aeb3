// VirtualMemory on Linux: anonymous private mappings, mremap to grow them, MADV_FREE for pages
// kept for later.
#include <sys/mman.h>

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

}  // namespace qoxa::platform
