#pragma once
// Fast searches over byte runs, used by the passes that look at every byte of a text once.
#include <bit>
#include <cstddef>

#include "platform/Simd.h"

namespace qoxa::textview {

// Calls found(q) for every CR and LF q in [p, end), in order. Sixteen bytes are compared at a
// time and every break among them is taken from one mask, so text of short lines costs no call
// per line.
template <typename Found>
void ForEachLineBreak(const char* p, const char* end, Found found) {
#if QOXA_SSE2
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto hits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
    for (; hits != 0; hits &= hits - 1) found(p + std::countr_zero(hits));
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\n' || *p == '\r') found(p);
  }
}

// True for a byte that is never part of a longer GB18030 character: the controls and ASCII
// space to '/', ':' to '?' and DEL. Such a byte always starts a character of its own, so a text
// can be cut before it without knowing anything of the bytes in front.
inline bool IsSyncByte(unsigned char b) { return b < 0x30 || (b >= 0x3A && b <= 0x3F) || b == 0x7F; }

}  // namespace qoxa::textview
