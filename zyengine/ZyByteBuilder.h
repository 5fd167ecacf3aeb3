#pragma once
// A growable GB18030 buffer that takes UTF-16 text: the writer's output for the byte-text
// operations, so a document is written in its final encoding in one pass. ASCII is narrowed
// directly; other characters come from a table that each character's first use fills from the
// platform conversion, and surrogates go to the platform conversion whole.
//
// The result is that of converting the complete UTF-16 text at once, provided each appended
// piece ends at ASCII or at the end of the text (the writer's pieces always do).
//
// A builder may be given a limit: it then holds at most that many bytes. The first append that
// does not fit writes the whole characters that do and makes the builder full; a full builder
// takes nothing more, so its text is always a prefix of the unlimited one.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>

namespace qoxa::zy {

class ZyByteBuilder {
 public:
  explicit ZyByteBuilder(size_t limit = std::numeric_limits<size_t>::max()) : limit_(limit) {}
  ~ZyByteBuilder() { Free(); }
  ZyByteBuilder(const ZyByteBuilder&) = delete;
  ZyByteBuilder& operator=(const ZyByteBuilder&) = delete;

  void Append(char16_t c) {
    if (c < 0x80) {
      if (length_ == capacity_ && !Grow(1)) return MarkFull();
      buffer_[length_++] = static_cast<char>(c);
    } else {
      AppendWide(std::u16string_view(&c, 1));
    }
  }
  void Append(std::u16string_view text) {
    if (capacity_ - length_ < text.size() && !Grow(text.size())) {
      AppendNearLimit(text);
      return;
    }
    const char16_t* p = text.data();
    const size_t n = text.size();
    char* o = buffer_ + length_;
    size_t i = 0;
    for (; i < n && p[i] < 0x80; ++i) o[i] = static_cast<char>(p[i]);
    length_ += i;
    if (i < n) AppendWide(text.substr(i));
  }
  // Appends GB18030 bytes that are whole ASCII and two-byte characters, as they are.
  void AppendBytes(std::string_view bytes) {
    if (bytes.empty()) return;  // an empty builder has no buffer to copy into
    if (capacity_ - length_ < bytes.size() && !Grow(bytes.size())) return AppendBytesNearLimit(bytes);
    std::memcpy(buffer_ + length_, bytes.data(), bytes.size());
    length_ += bytes.size();
  }
  void AppendRepeated(char16_t c, size_t count) {  // only ASCII is repeated
    if (capacity_ - length_ < count && !Grow(count)) return FillToLimit(c);
    if (count) std::memset(buffer_ + length_, static_cast<char>(c), count);
    length_ += count;
  }
  size_t Length() const { return length_; }
  std::string_view View() const { return {buffer_, length_}; }
  // True once an append did not fit under the limit.
  bool Full() const { return full_; }
  // Appends the bytes held to `out` and empties the builder, which keeps its buffer for what
  // follows; the limit still counts the bytes handed out (it bounds the whole text).
  void MoveTo(std::string& out) {
    out.append(buffer_, length_);
    limit_ -= length_;
    length_ = 0;
    capacity_ = full_ ? 0 : (allocated_ < limit_ ? allocated_ : limit_);
  }

 private:
  // The rest of a piece from its first non-ASCII unit on.
  void AppendWide(std::u16string_view text);
  // Appends the whole characters of the piece that fit under the limit, then makes the builder full.
  void AppendNearLimit(std::u16string_view text);
  // Appends the whole characters of the bytes that fit under the limit, then makes the builder full.
  void AppendBytesNearLimit(std::string_view bytes);
  // Repeats the character in the room left under the limit, then makes the builder full.
  void FillToLimit(char16_t c) {
    if (capacity_ > length_) std::memset(buffer_ + length_, static_cast<char>(c), capacity_ - length_);
    length_ = capacity_;
    MarkFull();
  }
  // Makes room for `needed` more bytes; false when the limit (or fullness) leaves less than that,
  // with the room grown as far as the limit allows.
  bool Grow(size_t needed);
  void MarkFull() {
    full_ = true;
    capacity_ = length_;  // every later append finds no room
  }
  void Free();

  char* buffer_ = nullptr;
  size_t capacity_ = 0;   // bytes that may be held; the length when full (0 once emptied)
  size_t allocated_ = 0;  // bytes of the buffer
  size_t length_ = 0;
  size_t limit_;  // of the bytes held and still to come
  bool full_ = false;
  bool mapped_ = false;  // a big buffer lives in pages of its own (see Grow)
};

}  // namespace qoxa::zy
