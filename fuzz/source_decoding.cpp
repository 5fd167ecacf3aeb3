// Escape decoding as the window runs it, after each edit of the user's: only around the edit, with
// the facts that decide the UTF-8 conversion kept from edit to edit. After every edit the text is
// what decoding the whole edited text gives (as long as the text before the edit was decoded
// through: decoding may make an escape out of escaped digits, which only a later edit touches).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/HeadlessServices.h"
#include "app/MainCommands.h"
#include "app/WindowServices.h"
#include "app/text/EscapeDecoding.h"
#include "fuzz/FuzzCheck.h"

namespace {

using namespace qoxa::app;

// A window that reports the user's edits as the Qt window does.
class EditingWindow : public HeadlessServices {
 public:
  void SetText(EditBox box, std::string_view text) override {
    HeadlessServices::SetText(box, text);
    if (box == EditBox::Source) change_.AddWhole();
  }
  TextChange TakeTextChange(EditBox box) override {
    return box == EditBox::Source ? change_.Take() : TextChange{0, 0, 0, false};
  }
  void ReplaceText(EditBox box, size_t from, size_t to, std::string_view text,
                   const std::function<size_t(size_t)>&) override {
    std::string whole = Text(box);
    whole.replace(from, to - from, text);
    HeadlessServices::SetText(box, whole);
  }
  void UserEdit(size_t from, size_t to, std::string_view text) {
    std::string whole = Text(EditBox::Source);
    whole.replace(from, to - from, text);
    HeadlessServices::SetText(EditBox::Source, whole);
    change_.Add({from, to - from, text.size(), false});
  }

 private:
  PendingTextChange change_;
};

std::string DecodedWhole(std::string text) {
  if (ContainsBackslashU(text)) text = DecodeEscapes(text);
  if (ContainsPercentE(text)) text = Utf8ToAnsi(text);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  EditingWindow window;
  MainCommands commands(window);
  window.SetText(EditBox::Source, input.ConsumeRandomLengthString(256));
  commands.OnSourceTextChanged();
  for (int step = 0; step < 16 && input.remaining_bytes() > 0; ++step) {
    const std::string before = window.Text(EditBox::Source);
    const size_t from = input.ConsumeIntegralInRange<size_t>(0, before.size());
    const size_t to = from + input.ConsumeIntegralInRange<size_t>(0, before.size() - from);
    const std::string typed = input.ConsumeRandomLengthString(16);
    window.UserEdit(from, to, typed);
    commands.OnSourceTextChanged();
    if (DecodedWhole(before) != before) continue;  // not decoded through: the model does not hold
    const std::string expected = DecodedWhole(std::string(before).replace(from, to - from, typed));
    const std::string shown = window.Text(EditBox::Source);
    if (shown != expected) {
      qoxa::fuzz::PrintBytes("before", before);
      qoxa::fuzz::PrintBytes("typed", typed);
      std::fprintf(stderr, "at [%zu, %zu)\n", from, to);
      qoxa::fuzz::PrintBytes("shown", shown);
      qoxa::fuzz::PrintBytes("expected", expected);
      QOXA_FUZZ_CHECK(!"decoding around the edit gives what decoding the whole text gives");
    }
  }
  return 0;
}
