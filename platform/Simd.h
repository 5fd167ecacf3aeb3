#pragma once
// The one place that picks the processor's vector instructions for the byte scanners.
//
// QOXA_SSE2 is 1 when the compiler targets a processor with SSE2 (every x86-64 one; GCC and Clang
// say so with __SSE2__, MSVC with _M_X64 or /arch:SSE2) and the 16-byte intrinsics of
// <emmintrin.h> are there; it is 0 elsewhere (ARM, or an x86 target without SSE2), and each scanner
// then takes its plain loop, byte by byte, which gives the same results.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define QOXA_SSE2 1
#include <emmintrin.h>
#else
#define QOXA_SSE2 0
#endif

namespace qoxa::platform {

// Asks the processor to bring the cache line at `address` in for a write soon; a hint only, which
// does nothing where the compiler offers no way to give it.
inline void PrefetchForWrite(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address, 1);
#elif QOXA_SSE2
  _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#else
  (void)address;
#endif
}

}  // namespace qoxa::platform
