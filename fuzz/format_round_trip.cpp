// Format, then import what it wrote: the same values come back (numbers as their tokens, member
// names, strings with U+0000 and lone surrogates kept; a repeated name once, with its first
// value), and formatting that text again writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formatengine/JsonCodec.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/SameValues.h"
#include "fuzz/ValidText.h"
#include "treeengine/JsonDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qoxa::tree::JsonDoc doc;
  // On bytes that form no character the writer and the reader have each their own rule (the
  // writer reads characters, the reader lets a lead byte take any byte along), so only valid
  // GB18030 is written and read back.
  if (!qoxa::fuzz::IsValidGb18030(text)) return 0;
  if (!doc.ParseText(text) || doc.ValueCount() == 0) return 0;
  const qoxa::format::JsonCodec codec;
  std::string formatted;
  QOXA_FUZZ_CHECK(codec.FormatDocument(doc, formatted));
  qoxa::tree::JsonDoc again;
  std::string message;
  if (!again.ParseText(formatted, false, &message)) {
    qoxa::fuzz::PrintBytes("text", text);
    qoxa::fuzz::PrintBytes("formatted", formatted);
    qoxa::fuzz::PrintBytes("message", message);
    QOXA_FUZZ_CHECK(!"the formatted text reads");
  }
  if (!qoxa::fuzz::SameValues(doc, again, 1, 1, true)) {
    qoxa::fuzz::PrintBytes("text", text);
    qoxa::fuzz::PrintBytes("formatted", formatted);
    QOXA_FUZZ_CHECK(!"the formatted text holds the same values");
  }
  std::string twice;
  QOXA_FUZZ_CHECK(codec.FormatDocument(again, twice));
  if (twice != formatted) {
    qoxa::fuzz::PrintBytes("formatted", formatted);
    qoxa::fuzz::PrintBytes("formatted again", twice);
    QOXA_FUZZ_CHECK(!"formatting is stable");
  }
  return 0;
}
