// The one-pass strictness check against simdjson over the text's UTF-8 form: a text simdjson
// takes, the check takes; a text simdjson refuses for its grammar or its encoding, the check
// refuses. simdjson's other refusals say nothing about the grammar: numbers beyond a double and
// unpaired surrogate escapes are grammatical JSON, and nesting past its depth limit is a limit of
// its own. Loading makes a document exactly for the texts the check takes.
#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/CodePage.h"
#include "standins/StrictJsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using qoxa::standins::detail::StrictJsonText;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool checked = StrictJsonText::IsStrict(text);
  const auto document = StrictJsonText::Load(text);
  QOXA_FUZZ_CHECK(checked == (document != nullptr));
  if (document) document->TextOf(document->Root());

  std::string utf8 = qoxa::platform::Gb18030ToUtf8(text);
  const size_t length = utf8.size();
  utf8.append(simdjson::SIMDJSON_PADDING, '\0');
  simdjson::dom::parser parser;
  const simdjson::error_code error = parser.parse(utf8.data(), length, false).error();
  const bool says = error == simdjson::SUCCESS;
  const bool noAnswer = error == simdjson::NUMBER_ERROR || error == simdjson::STRING_ERROR ||
                        error == simdjson::DEPTH_ERROR || error == simdjson::MEMALLOC;
  if (!noAnswer && says != checked) {
    qoxa::fuzz::PrintBytes("text", text);
    std::fprintf(stderr, "check %d, simdjson %s\n", checked, simdjson::error_message(error));
    QOXA_FUZZ_CHECK(says == checked);
  }
  return 0;
}
