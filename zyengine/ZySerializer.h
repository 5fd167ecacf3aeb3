#pragma once
// Writes values back as JSON text. Objects put one member per line when pretty (CR LF line
// breaks, one tab per level); Arrays always stay on one line but still raise the level of what
// they hold. There is no space after ':' or ','.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zyengine/ZyByteBuilder.h"
#include "zyengine/ZyTextBuilder.h"

namespace qoxa::zy {

struct ZyValue;
class ZyCompactDoc;

// Appends the JSON text of v at nesting level depth. Works without recursion, and stops as soon
// as the builder is full (see ZyByteBuilder's limit).
// The UTF-16 and the GB18030 builder give the same text in their encodings.
void Serialize(const ZyValue* v, ZyTextBuilder& out, bool pretty, int depth, bool escape);
void Serialize(const ZyValue* v, ZyByteBuilder& out, bool pretty, int depth, bool escape);
// The same of a node of a compact document: the text its records would give.
void Serialize(const ZyCompactDoc& doc, uint32_t node, ZyTextBuilder& out, bool pretty, int depth, bool escape);
void Serialize(const ZyCompactDoc& doc, uint32_t node, ZyByteBuilder& out, bool pretty, int depth, bool escape);
// Escapes backslash, '/', double quote and the control characters 8, 9, 10, 12, 13;
// everything else passes unchanged.

// Serialize(root, out, pretty, 0, escape) a part at a time, for a text shown while it is still
// being written: each WriteSome goes on where the last one stopped and stops between two values
// once the builder holds `until` bytes (a scalar is always written whole), so the builder ends
// with the very text Serialize writes. The values must stay as they are until the last call.
class ZyResumableWriter {
 public:
  static std::unique_ptr<ZyResumableWriter> Of(const ZyValue* root, bool pretty, bool escape);
  // A node of a compact document, which the writer keeps.
  static std::unique_ptr<ZyResumableWriter> Of(std::shared_ptr<const ZyCompactDoc> doc, uint32_t node, bool pretty,
                                               bool escape);
  virtual ~ZyResumableWriter() = default;
  // True while more remains; false once the text is complete or the builder is full.
  virtual bool WriteSome(ZyByteBuilder& out, size_t until) = 0;
};

void EscapeText(std::u16string_view text, ZyTextBuilder& out);
void EscapeText(std::u16string_view text, ZyByteBuilder& out);
std::u16string EscapeText(std::u16string_view text);

}  // namespace qoxa::zy
