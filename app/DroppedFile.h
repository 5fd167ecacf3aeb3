#pragma once
// Reading and decoding a file dropped onto the source box.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/WorkProgress.h"

namespace qoxa::app {

// Reads the whole file as bytes. False when it cannot be read: it does not exist, is not
// readable, is a folder, or is larger than the memory can hold (never throws).
bool ReadDroppedFile(const std::string& fileName, std::string& bytes);

// The source-box text of a dropped file (DecodeDroppedBytes of its bytes), read once: the file
// is mapped, decoded and let go before the text comes back. False, with `text` empty, when the
// file cannot be read (as ReadDroppedFile; only regular files are read: a FIFO, a device or a
// socket is refused without waiting on it), when its text is longer than a string can be, or
// when `step` asked to cancel; throws std::bad_alloc when memory runs out while it is decoded.
// `step` follows the reading and then the decoding; `fileSize`, when given, gets the file's size.
bool ReadDroppedText(const std::string& fileName, std::string& text, const platform::ProgressStep& step = {},
                     uint64_t* fileSize = nullptr);
// The same for the bytes of standard input (the command-line tool's input "-"), which may be a
// pipe or a device: read up to kStandardInputBound bytes (and what memory allows), refused beyond.
bool ReadStandardInputText(std::string& text);
constexpr uint64_t kStandardInputBound = uint64_t{1} << 30;

// What loading a file does to its text before it goes into the source box, on any thread: the
// source box's decoding (\u escapes, UTF-8 taken for GB18030) run over the text's own bytes, and
// room for the box's first edits reserved, so that the window only takes the string over. A text
// too large to decode or to grow in the memory left stays as it is (never throws).
void PrepareLoadedText(std::string& text);

// The source-box text (GB18030) of a dropped file's bytes. A UTF-8 or UTF-16 (LE or BE) byte-order
// mark, bytes that look like UTF-16 without a mark (an even length, a first character below
// U+0100, and the zero bytes of such characters on one side over the first 4 KB), or bytes that
// are valid UTF-8 holding at least one non-ASCII byte, decode as that Unicode form; any other
// bytes are already code-page-936 text and are taken as they are. Either way the text ends at its
// first zero character, as the edit box's text does. May throw std::bad_alloc.
std::string DecodeDroppedBytes(std::string_view bytes);

}  // namespace qoxa::app
