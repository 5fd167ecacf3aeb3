#include "textview/TextBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qoxa::textview {
namespace {

// The hole a growing buffer leaves: an eighth of the text, at least 4 KB and at most 16 MB, so a
// paste of many bytes and a run of keystrokes both grow the storage rarely.
size_t GapFor(size_t textSize) { return std::clamp<size_t>(textSize / 8, 4096, 16u << 20); }

}  // namespace

void TextBuffer::Assign(std::string&& text, bool roomForEdits) {
  storage_ = std::move(text);
  gapStart_ = gapEnd_ = storage_.size();
  // Room the string has already reserved becomes the hole, so the first edit need not copy the text.
  const size_t wanted = gapStart_ + GapFor(gapStart_);
  if (storage_.capacity() < wanted && !roomForEdits) return;
  storage_.reserve(wanted);
  storage_.resize(wanted);
  gapEnd_ = wanted;
}

void TextBuffer::MoveGapTo(size_t at) {
  if (at == gapStart_) return;
  char* data = storage_.data();
  if (at < gapStart_) {
    const size_t n = gapStart_ - at;
    std::memmove(data + gapEnd_ - n, data + at, n);
    gapStart_ -= n;
    gapEnd_ -= n;
  } else {
    const size_t n = at - gapStart_;
    std::memmove(data + gapStart_, data + gapEnd_, n);
    gapStart_ += n;
    gapEnd_ += n;
  }
}

void TextBuffer::EnsureGap(size_t length) {
  if (GapLength() >= length) return;
  const size_t size = Size();
  const size_t tail = storage_.size() - gapEnd_;
  const size_t newGap = length + GapFor(size + length);
  // Each byte of the new storage is written once: the text before the hole, the hole, the rest.
  std::string grown;
  grown.reserve(size + newGap);
  grown.append(storage_.data(), gapStart_);
  grown.resize(gapStart_ + newGap);
  grown.append(storage_.data() + gapEnd_, tail);
  storage_ = std::move(grown);
  gapEnd_ = gapStart_ + newGap;
}

void TextBuffer::Replace(size_t from, size_t to, std::string_view text) {
  // Removing first lets the hole swallow the removed bytes before it is grown.
  MoveGapTo(to);
  gapStart_ = from;
  EnsureGap(text.size());
  std::memcpy(storage_.data() + gapStart_, text.data(), text.size());
  gapStart_ += text.size();
}

void TextBuffer::Append(std::string_view text) {
  MoveGapTo(Size());
  if (GapLength() >= text.size()) {
    std::memcpy(storage_.data() + gapStart_, text.data(), text.size());
    gapStart_ += text.size();
    return;
  }
  // The hole at the end becomes the string's spare room, and the string grows as strings do (to
  // twice its size, copying only the text): no byte of room is written before the text fills it.
  storage_.resize(gapStart_);
  storage_.append(text);
  gapStart_ = gapEnd_ = storage_.size();
}

void TextBuffer::AppendTo(size_t from, size_t to, std::string& out) const {
  if (from >= to) return;
  const char* data = storage_.data();
  if (from < gapStart_) out.append(data + from, std::min(to, gapStart_) - from);
  if (to > gapStart_) {
    const size_t start = std::max(from, gapStart_);
    out.append(data + start + GapLength(), to - start);
  }
}

std::string TextBuffer::Copy(size_t from, size_t to) const {
  std::string out;
  out.reserve(to > from ? to - from : 0);
  AppendTo(from, to, out);
  return out;
}

std::string_view TextBuffer::Range(size_t from, size_t to, std::string& scratch) const {
  if (from >= to) return {};
  if (to <= gapStart_) return std::string_view(storage_.data() + from, to - from);
  if (from >= gapStart_) return std::string_view(storage_.data() + from + GapLength(), to - from);
  scratch.clear();
  AppendTo(from, to, scratch);
  return scratch;
}

std::string_view TextBuffer::Contiguous() {
  MoveGapTo(Size());
  return std::string_view(storage_.data(), gapStart_);
}

std::string TextBuffer::Take() {
  MoveGapTo(Size());
  storage_.resize(gapStart_);
  std::string out = std::move(storage_);
  storage_.clear();
  gapStart_ = gapEnd_ = 0;
  return out;
}

}  // namespace qoxa::textview
