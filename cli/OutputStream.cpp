/*
 * Buffers standard output in out_ and writes it with fwrite once it reaches a megabyte. Text and
 * JsonStringPiece convert GB18030 input to UTF-8 one megabyte slice at a time, so the converted
 * text never exists whole.
 */
#include "cli/OutputStream.h"

#include "cli/JsonText.h"
#include "platform/CodePage.h"

namespace qoxa::cli {

void OutputStream::Text(std::string_view gb18030) {
  if (!utf8_) {
    Bytes(gb18030);
    return;
  }
  // Long texts are converted piece by piece, each piece ending between two characters.
  while (!gb18030.empty()) {
    std::string_view piece = gb18030.substr(0, kPiece);
    if (piece.size() < gb18030.size()) {
      // A cut slice is shortened to end between two characters, so no multi-byte unit is split
      // across conversions. When no such end is found (0), the whole slice is taken.
      const size_t end = platform::Gb18030PieceEnd(piece);
      if (end > 0) piece = piece.substr(0, end);
    }
    platform::AppendGb18030ToUtf8(piece, out_);
    gb18030.remove_prefix(piece.size());
    FlushIfFull();
  }
}

void OutputStream::Bytes(std::string_view bytes) {
  // Large byte runs skip the buffer, but Flush goes first so that earlier output stays ahead of
  // them.
  if (bytes.size() >= kPiece) {
    Flush();
    std::fwrite(bytes.data(), 1, bytes.size(), stream_);
    return;
  }
  out_.append(bytes);
  FlushIfFull();
}

void OutputStream::JsonString(std::string_view gb18030) {
  out_ += '"';
  JsonStringPiece(gb18030);
  out_ += '"';
  FlushIfFull();
}

void OutputStream::JsonStringPiece(std::string_view gb18030) {
  while (!gb18030.empty()) {
    std::string_view piece = gb18030.substr(0, kPiece);
    if (piece.size() < gb18030.size()) {
      const size_t end = platform::Gb18030PieceEnd(piece);
      if (end > 0) piece = piece.substr(0, end);
    }
    converted_.clear();
    platform::AppendGb18030ToUtf8(piece, converted_);
    AppendJsonStringContent(out_, converted_);
    gb18030.remove_prefix(piece.size());
    FlushIfFull();
  }
}

void OutputStream::Flush() {
  if (out_.empty()) return;
  std::fwrite(out_.data(), 1, out_.size(), stream_);
  out_.clear();
}

}  // namespace qoxa::cli
