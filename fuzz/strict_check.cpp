// The one-pass strictness check says yes exactly when the strict parse (simdjson over the
// converted text) takes the text: the jy selection and the stand-ins rely on the check alone.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "standins/StrictJsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using qoxa::standins::detail::StrictJsonText;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool checked = StrictJsonText::IsStrict(text);
  const auto document = StrictJsonText::Load(text);
  if (checked != (document != nullptr)) {
    qoxa::fuzz::PrintBytes("text", text);
    std::fprintf(stderr, "check %d, parse %d\n", checked, document != nullptr);
    QOXA_FUZZ_CHECK(checked == (document != nullptr));
  }
  if (document) document->TextOf(document->Root());
  return 0;
}
