// Compact removes white space between tokens only: a text the tree document reads holds the same
// values after it (string contents untouched), provided no comment is around whose line break
// compact may join, and provided the text is valid GB18030 (a lead byte right before a quote
// takes the quote along for the tree document, while compact reads characters and sees a quote);
// and compacting twice changes nothing more.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formatengine/WhiteSpaceCompactor.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/SameValues.h"
#include "fuzz/ValidText.h"
#include "treeengine/JsonDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string compact = qoxa::format::CompactWhiteSpace(text);
  QOXA_FUZZ_CHECK(compact.size() <= text.size());
  if (qoxa::format::CompactWhiteSpace(compact) != compact) {
    qoxa::fuzz::PrintBytes("text", text);
    qoxa::fuzz::PrintBytes("compact", compact);
    QOXA_FUZZ_CHECK(!"compacting twice changes nothing more");
  }
  if (text.find('/') != std::string_view::npos || !qoxa::fuzz::IsValidGb18030(text)) return 0;
  qoxa::tree::JsonDoc doc;
  if (!doc.ParseText(text)) return 0;
  qoxa::tree::JsonDoc after;
  if (!after.ParseText(compact) || !qoxa::fuzz::SameValues(doc, after)) {
    qoxa::fuzz::PrintBytes("text", text);
    qoxa::fuzz::PrintBytes("compact", compact);
    QOXA_FUZZ_CHECK(!"compact keeps the values");
  }
  return 0;
}
