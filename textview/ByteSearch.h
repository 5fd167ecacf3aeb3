#pragma once
// Fast searches over byte runs, used by the passes that look at every byte of a text once.
#include <cstddef>

namespace qoxa::textview {

// The first CR or LF in [p, end), or end.
const char* FindLineBreak(const char* p, const char* end);

// True for a byte that is never part of a longer GB18030 character: the controls and ASCII
// space to '/', ':' to '?' and DEL. Such a byte always starts a character of its own, so a text
// can be cut before it without knowing anything of the bytes in front.
inline bool IsSyncByte(unsigned char b) { return b < 0x30 || (b >= 0x3A && b <= 0x3F) || b == 0x7F; }

}  // namespace qoxa::textview
