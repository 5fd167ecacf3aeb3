// VirtualMemory on Windows: VirtualAlloc and VirtualFree. Windows cannot grow a mapping in place
// or move it without copying (there is no mremap): GrowPages maps anew and copies.
#include <windows.h>

#include <cstring>

#include "platform/VirtualMemory.h"

namespace qoxa::platform {

// Committed pages are zeroed and present on first use; AtOnce gives the same (Windows has no flag
// that makes them present during the call).
void* MapPages(size_t bytes, PagesPresent) {
  if (bytes == 0) return nullptr;
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void* GrowPages(void* pages, size_t bytes, size_t newBytes) {
  if (newBytes <= bytes) return pages;
  void* grown = MapPages(newBytes, PagesPresent::OnFirstUse);
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, pages, bytes);
  UnmapPages(pages, bytes);
  return grown;
}

void UnmapPages(void* pages, size_t) {
  if (pages != nullptr) VirtualFree(pages, 0, MEM_RELEASE);
}

void MarkPagesUnused(void* pages, size_t bytes) {
  if (pages != nullptr && bytes > 0) VirtualAlloc(pages, bytes, MEM_RESET, PAGE_READWRITE);
}

// Left to the heap's own freeing: a block given back there does not hold the other threads'
// allocations for its whole length.
void ReleasePagesInPieces(void*, size_t) {}

}  // namespace qoxa::platform
