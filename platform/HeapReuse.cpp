#include "platform/HeapReuse.h"

// <cstdlib> first: the C library's own headers are what define __GLIBC__.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#elif defined(_WIN32)
#include <malloc.h>
#include <windows.h>
#endif

namespace qoxa::platform {

// glibc maps every block above 32 MB separately and unmaps it at free, so each big text lands on
// fresh pages. Serving large blocks from the heap instead was measured against that (a format of
// the 52 MB document: the same time, 7 % more peak memory; the first selection in each Mode:
// 5-7 % more peak memory, no clear gain in time), so on glibc the defaults stay. The call remains
// the place for a system whose heap gives big blocks back at once and gains from keeping them.
void KeepFreedMemoryForReuse() {}

void UseOneHeapForAllThreads() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

// On Windows the process heap keeps freed blocks for reuse by itself (only blocks of about a
// megabyte and more are given back at once, as glibc's mapped blocks are), and every thread
// allocates from that one heap: the first two calls have nothing to set there.
// glibc gives big blocks back at free by itself, and a trim of the rest walks the whole heap: most
// of a second after 20 million small blocks, on the window's thread. Nothing is trimmed there.
void ReturnFreedMemory() {
#if defined(_WIN32)
  _heapmin();
  HeapCompact(GetProcessHeap(), 0);
#endif
}

}  // namespace qoxa::platform
