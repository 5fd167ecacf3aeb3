// The text document after any edits equals a plain string with the same edits: its bytes, its
// lines (LF, CR LF or a CR alone end one) and the line of any offset. Edits are recorded for undo
// as the text view records them (the user's typing and edits, the program's edits that join
// them); undoing every step gives back the text before the first, and redoing them the last text.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "textview/TextDocument.h"
#include "textview/UndoHistory.h"

namespace {

using namespace qoxa::textview;

std::vector<size_t> LineStartsOf(const std::string& text) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) starts.push_back(i + 1);
  }
  return starts;
}

void CheckSame(TextDocument& document, const std::string& model, FuzzedDataProvider& input, const char* when) {
  if (document.Copy(0, document.Size()) != model) {
    std::fprintf(stderr, "after %s\n", when);
    qoxa::fuzz::PrintBytes("model", model);
    qoxa::fuzz::PrintBytes("document", document.Copy(0, document.Size()));
    QOXA_FUZZ_CHECK(!"the document holds the model's bytes");
  }
  const std::vector<size_t> starts = LineStartsOf(model);
  QOXA_FUZZ_CHECK(document.LineCount() == starts.size());
  for (size_t line = 0; line < starts.size(); ++line) {
    QOXA_FUZZ_CHECK(document.LineStart(line) == starts[line]);
    QOXA_FUZZ_CHECK(document.LineOf(starts[line]) == line);
  }
  const size_t at = input.ConsumeIntegralInRange<size_t>(0, model.size());
  const auto line = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
  QOXA_FUZZ_CHECK(document.LineOf(at) == line);
  const size_t stop = document.CaretStopAtOrBefore(at);
  QOXA_FUZZ_CHECK(stop <= at && !(stop > 0 && stop < model.size() && model[stop - 1] == '\r' && model[stop] == '\n'));
  std::string scratch;
  const size_t to = input.ConsumeIntegralInRange<size_t>(at, model.size());
  QOXA_FUZZ_CHECK(document.Range(at, to, scratch) == std::string_view(model).substr(at, to - at));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::string model = input.ConsumeRandomLengthString(512);
  std::string first = model;  // what undoing every step gives back
  TextDocument document;
  document.SetRoomForEdits(input.ConsumeBool());
  document.SetText(std::string(model));
  for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
    const size_t from = input.ConsumeIntegralInRange<size_t>(0, model.size());
    const size_t to = from + input.ConsumeIntegralInRange<size_t>(0, model.size() - from);
    const std::string text = input.ConsumeRandomLengthString(32);
    UndoHistory& undo = document.Undo();
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
      case 0:  // the user types or edits
      case 1: {
        std::string removed = document.Copy(from, to);
        const TextChange change = document.Replace(from, to, text);
        undo.Record(from, std::move(removed), change.inserted, input.ConsumeBool() ? EditKind::Typing : EditKind::Edit);
        break;
      }
      case 2: {  // the program edits right after (with no step of the user's to join, the edit is kept)
        const bool base = !undo.CanUndo();
        const bool inside = undo.JoinsInside(from, to);
        std::string removed = inside ? std::string() : document.Copy(from, to);
        document.Replace(from, to, text);
        if (inside) {
          undo.JoinInside(from, to, text.size());
        } else {
          undo.Record(from, std::move(removed), text.size(), EditKind::JoinPrevious);
        }
        if (base) first = std::string(model).replace(from, to - from, text);
        break;
      }
      default:
        if (input.ConsumeBool()) undo.CloseTyping();
        document.Append(text);
        undo.Record(model.size(), {}, text.size(), EditKind::Edit);
        model += text;
        CheckSame(document, model, input, "an append");
        continue;
    }
    model.replace(from, to - from, text);
    CheckSame(document, model, input, "an edit");
  }
  const std::string last = model;
  size_t caret = 0;
  while (document.Undo().CanUndo()) document.Undo().Undo(document, caret);
  CheckSame(document, first, input, "undoing every step");
  while (document.Undo().CanRedo()) document.Undo().Redo(document, caret);
  CheckSame(document, last, input, "redoing every step");
  return 0;
}
