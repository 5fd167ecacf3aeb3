#pragma once
// Standard output written as it is produced: texts go into a buffer that is written out (and
// converted from GB18030 to UTF-8 where the output is UTF-8) each time a megabyte has collected,
// so a command's output never has to exist as one string.
#include <cstdio>
#include <string>
#include <string_view>

namespace qoxa::cli {

class OutputStream {
 public:
  // `utf8`: texts given as GB18030 are written as UTF-8; else as they are.
  OutputStream(std::FILE* stream, bool utf8) : stream_(stream), utf8_(utf8) {}
  ~OutputStream() { Flush(); }
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // A GB18030 text, in the output's encoding.
  void Text(std::string_view gb18030);
  // Bytes written as they are (JSON, which is UTF-8 already).
  void Bytes(std::string_view bytes);
  // A GB18030 text as a JSON string: UTF-8, quoted, '"' and '\' escaped, controls as \u00XX.
  void JsonString(std::string_view gb18030);
  // The same without the quotes: a piece of a JSON string written piece by piece.
  void JsonStringPiece(std::string_view gb18030);
  void Flush();

 private:
  static constexpr size_t kPiece = size_t{1} << 20;
  void FlushIfFull() {
    if (out_.size() >= kPiece) Flush();
  }

  std::FILE* stream_;
  bool utf8_;
  std::string out_;        // bytes ready to be written
  std::string converted_;  // a piece converted to UTF-8, reused
};

}  // namespace qoxa::cli
