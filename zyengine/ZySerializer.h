#pragma once
// Writes values back as JSON text. Objects put one member per line when pretty (CR LF line
// breaks, one tab per level); Arrays always stay on one line but still raise the level of what
// they hold. There is no space after ':' or ','.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zyengine/ZyByteBuilder.h"
#include "zyengine/ZyTextBuilder.h"

namespace qoxa::zy {

struct ZyValue;
class ZyList;

namespace detail {
struct SerialFrame {
  const ZyValue* container;
  const ZyList* items;  // elements of an Array, member order of an Object
  int32_t next;         // how many items have been started
};
}  // namespace detail

// Appends the JSON text of v at nesting level depth. Works without recursion, and stops as soon
// as the builder is full (see ZyByteBuilder's limit).
// The UTF-16 and the GB18030 builder give the same text in their encodings.
void Serialize(const ZyValue* v, ZyTextBuilder& out, bool pretty, int depth, bool escape);
void Serialize(const ZyValue* v, ZyByteBuilder& out, bool pretty, int depth, bool escape);
// Escapes backslash, '/', double quote and the control characters 8, 9, 10, 12, 13;
// everything else passes unchanged.

// Serialize(root, out, pretty, 0, escape) a part at a time, for a text shown while it is still
// being written: each WriteSome goes on where the last one stopped and stops between two values
// once the builder holds `until` bytes (a scalar is always written whole), so the builder ends
// with the very text Serialize writes. The values must stay as they are until the last call.
class ZyResumableWriter {
 public:
  ZyResumableWriter(const ZyValue* root, bool pretty, bool escape);
  // True while more remains; false once the text is complete or the builder is full.
  bool WriteSome(ZyByteBuilder& out, size_t until);

 private:
  const ZyValue* root_;  // until the first call
  bool pretty_;
  bool escape_;
  int depth_ = 0;
  std::vector<detail::SerialFrame> stack_;
};

void EscapeText(std::u16string_view text, ZyTextBuilder& out);
void EscapeText(std::u16string_view text, ZyByteBuilder& out);
std::u16string EscapeText(std::u16string_view text);

}  // namespace qoxa::zy
