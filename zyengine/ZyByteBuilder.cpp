#include "zyengine/ZyByteBuilder.h"

#include <cstdlib>
#include <new>

#include "platform/CodePage.h"
#include "platform/Gb18030Tables.h"
#include "platform/SystemInfo.h"
#include "platform/VirtualMemory.h"

namespace qoxa::zy {

namespace {

// From this size on the buffer is a mapping of its own, which grows by remapping its pages instead
// of copying them. The program serves large blocks from its heap (platform/HeapReuse.h), where
// realloc would copy the whole text at every doubling.
constexpr size_t kMappedFrom = 8 << 20;

}  // namespace

bool ZyByteBuilder::Grow(size_t needed) {
  if (full_) return false;
  size_t wanted = capacity_ * 2 + needed;
  if (wanted < 256) wanted = 256;
  if (wanted > limit_) wanted = limit_;
  if (wanted > allocated_) {
    if (wanted >= kMappedFrom) {
      const size_t page = platform::PageBytes();
      const size_t size = (wanted + page - 1) / page * page;
      void* grown = mapped_ ? platform::GrowPages(buffer_, allocated_, size)
                            : platform::MapPages(size, platform::PagesPresent::OnFirstUse);
      if (!grown) throw std::bad_alloc();
      if (!mapped_) {
        if (length_) std::memcpy(grown, buffer_, length_);
        std::free(buffer_);
        mapped_ = true;
      }
      buffer_ = static_cast<char*>(grown);
      allocated_ = size;
    }
    if (wanted > allocated_) {
      auto* grown = static_cast<char*>(std::realloc(buffer_, wanted));
      if (!grown) throw std::bad_alloc();
      buffer_ = grown;
      allocated_ = wanted;
    }
  }
  capacity_ = allocated_ < limit_ ? allocated_ : limit_;
  return capacity_ - length_ >= needed;
}

void ZyByteBuilder::Free() {
  if (mapped_) {
    platform::UnmapPages(buffer_, allocated_);
    return;
  }
  std::free(buffer_);
}

namespace {

// The GB18030 bytes of the character at p[i] (a surrogate pair as one character; a lone half as
// U+FFFD, as in the platform conversion); `i` moves to its last unit.
inline size_t EncodeAt(const platform::Gb18030Tables& tables, const char16_t* p, size_t n, size_t& i, char* out) {
  char32_t c = p[i];
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (const uint32_t code = tables.encodeBmp[c]; code > 0xFF && code <= 0xFFFF) {  // a two-byte code
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code);
    return 2;
  }
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
    c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
    ++i;
  }
  return static_cast<size_t>(platform::EncodeGb18030(c, out));
}

}  // namespace

void ZyByteBuilder::AppendNearLimit(std::u16string_view text) {
  const char16_t* p = text.data();
  const size_t n = text.size();
  const platform::Gb18030Tables& tables = platform::Gb18030();
  for (size_t i = 0; i < n; ++i) {
    char bytes[4];
    size_t next = i;
    const size_t length = EncodeAt(tables, p, n, next, bytes);
    if (capacity_ - length_ < length && !Grow(length)) return MarkFull();
    std::memcpy(buffer_ + length_, bytes, length);
    length_ += length;
    i = next;
  }
}

void ZyByteBuilder::AppendBytesNearLimit(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = static_cast<unsigned char>(bytes[i]) < 0x80 ? 1 : 2;
    if (capacity_ - length_ < length && !Grow(length)) return MarkFull();
    std::memcpy(buffer_ + length_, bytes.data() + i, length);
    length_ += length;
    i += length;
  }
}

void ZyByteBuilder::AppendWide(std::u16string_view text) {
  const char16_t* p = text.data();
  const size_t n = text.size();
  const platform::Gb18030Tables& tables = platform::Gb18030();
  for (size_t i = 0; i < n; ++i) {
    if (capacity_ - length_ < 4 && !Grow(4 + n - i)) return AppendNearLimit(text.substr(i));
    char32_t c = p[i];
    if (c < 0x80) {
      buffer_[length_++] = static_cast<char>(c);
      continue;
    }
    if (const uint32_t code = tables.encodeBmp[c]; code > 0xFF && code <= 0xFFFF) {  // a two-byte code
      buffer_[length_++] = static_cast<char>(code >> 8);
      buffer_[length_++] = static_cast<char>(code);
      continue;
    }
    // A surrogate pair is one character; a lone half becomes U+FFFD, as in the platform conversion.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
      ++i;
    }
    length_ += static_cast<size_t>(platform::EncodeGb18030(c, buffer_ + length_));
  }
}

}  // namespace qoxa::zy
