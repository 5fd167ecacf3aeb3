#pragma once
// Memory taken from the system in whole pages, beside the heap: for buffers and slabs of megabytes
// that grow without being copied or that are kept for reuse. Each call is one system call, cheap
// beside the work done in the pages. Nothing here throws: a refusal is a null address.
#include <cstddef>

namespace qoxa::platform {

// When the pages of a new mapping become present.
enum class PagesPresent {
  OnFirstUse,  // each page when it is first touched
  AtOnce,      // all of them during the call: one call instead of a fault per page, for memory
               // that is written right away
};

// `bytes` of zeroed, readable and writable memory starting on a page boundary; null when the
// system refuses.
void* MapPages(size_t bytes, PagesPresent present);

// The mapping at `pages` (`bytes` long, as mapped or last grown) made `newBytes` long with its
// bytes kept; it may move. Null when the system refuses, and the mapping is then as it was.
void* GrowPages(void* pages, size_t bytes, size_t newBytes);

// Gives the mapping at `pages` (`bytes` long) back to the system.
void UnmapPages(void* pages, size_t bytes);

// Lets the system take the pages of a mapping the program keeps for later back when memory runs
// short, without unmapping them. Until a page is written again, nothing may be assumed of its
// content (its old bytes, or zeros); writing makes it the program's again.
void MarkPagesUnused(void* pages, size_t bytes);

// Gives the memory of the whole pages inside [start, start + bytes) back to the system now, a few
// megabytes at a time, while the mapping stays: those pages read as zeros afterwards, and the
// partial pages at either end keep their bytes. For a buffer of hundreds of megabytes about to be
// freed: freeing it at once holds the process's memory map for tens of milliseconds, and every
// other thread that maps or unmaps memory meanwhile (the window's) waits that long.
void ReleasePagesInPieces(void* start, size_t bytes);

}  // namespace qoxa::platform
