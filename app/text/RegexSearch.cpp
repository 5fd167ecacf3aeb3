#include "app/text/RegexSearch.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/CodePage.h"

namespace qoxa::app {
namespace {
// Enough for any sensible pattern on a label; a pattern that backtracks without end stops here.
constexpr uint32_t kMatchLimit = 1'000'000;
}  // namespace

struct RegexSearch::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  pcre2_match_context* context = nullptr;
  ~Compiled() {
    pcre2_match_context_free(context);
    pcre2_match_data_free(data);
    pcre2_code_free(code);
  }
};

RegexSearch::RegexSearch(std::string_view pattern, bool caseSensitive) {
  const std::string utf8 = platform::Gb18030ToUtf8(pattern);
  // The options of Regex, without multi-line mode (a label is one line), and taking any bytes a
  // converted label may hold.
  uint32_t options =
      PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_UNSET_BACKREF | PCRE2_MATCH_INVALID_UTF;
  if (!caseSensitive) options |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), options, &error, &errorOffset, nullptr);
  if (code == nullptr) return;
  compiled_ = std::make_unique<Compiled>();
  compiled_->code = code;
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter when JIT is unavailable
  compiled_->data = pcre2_match_data_create_from_pattern(code, nullptr);
  compiled_->context = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(compiled_->context, kMatchLimit);
}

RegexSearch::~RegexSearch() = default;
RegexSearch::RegexSearch(RegexSearch&&) noexcept = default;
RegexSearch& RegexSearch::operator=(RegexSearch&&) noexcept = default;

bool RegexSearch::Found(std::string_view text) {
  if (!compiled_) return false;
  std::string_view subject = text;
  if (platform::HasNonAscii(text)) {
    utf8_.clear();
    platform::AppendGb18030ToUtf8(text, utf8_);
    subject = utf8_;
  }
  const int result = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                                 compiled_->data, compiled_->context);
  return result >= 0;
}

}  // namespace qoxa::app
