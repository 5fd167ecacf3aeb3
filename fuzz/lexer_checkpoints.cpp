// The lexer started from the text document's checkpoint before a row colours the row as a lex
// from the start of its line does, also after edits anywhere on the line (which drop the
// checkpoints after them). The line is a piece of the input repeated to several checkpoint
// spacings; then edits and rows to colour follow, chosen by the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "textview/JsonLexer.h"
#include "textview/LexCheckpoints.h"
#include "textview/TextDocument.h"

namespace {

using namespace qoxa::textview;

// One line: the text holds no line break.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  return text;
}

// The colour of every byte of [from, to), lexing `line` from `start` in `state`.
std::vector<Colour> ColoursOf(const std::string& line, size_t start, LexState state, size_t from, size_t to) {
  std::vector<ColourSpan> spans;
  ColourRow(std::string_view(line).substr(start), 0, state, from - start, to - start, spans);
  std::vector<Colour> colours(to - from, Colour::Plain);
  for (const ColourSpan& span : spans) {
    for (size_t i = span.from; i < span.to; ++i) colours[i + start - from] = span.colour;
  }
  return colours;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string piece = OneLine(input.ConsumeRandomLengthString(256));
  if (piece.empty()) return 0;
  const size_t length = 2 * LexCheckpoints::kSpacing + input.ConsumeIntegralInRange<size_t>(1, 6 * 4096);
  std::string model;
  while (model.size() < length) model += piece;
  TextDocument document;
  document.SetText(std::string(model));
  for (int step = 0; step < 24 && input.remaining_bytes() > 0; ++step) {
    if (input.ConsumeBool()) {
      const size_t from = input.ConsumeIntegralInRange<size_t>(0, model.size());
      const size_t to = from + input.ConsumeIntegralInRange<size_t>(0, std::min<size_t>(64, model.size() - from));
      const std::string text = OneLine(input.ConsumeRandomLengthString(16));
      document.Replace(from, to, text);
      model.replace(from, to - from, text);
      continue;
    }
    const size_t at = document.CaretStopAtOrBefore(input.ConsumeIntegralInRange<size_t>(0, model.size()));
    const size_t rowTo = std::min(model.size(), at + input.ConsumeIntegralInRange<size_t>(0, 300));
    const auto point = document.LexStartBefore(at);
    QOXA_FUZZ_CHECK(point.has_value() && point->offset <= at);
    const std::vector<Colour> fromCheckpoint = ColoursOf(model, point->offset, point->state, at, rowTo);
    const std::vector<Colour> fromLineStart = ColoursOf(model, 0, LexState::Outside, at, rowTo);
    if (fromCheckpoint != fromLineStart) {
      std::fprintf(stderr, "checkpoint at %zu, row [%zu, %zu)\n", point->offset, at, rowTo);
      qoxa::fuzz::PrintBytes("row", std::string_view(model).substr(at, rowTo - at));
      QOXA_FUZZ_CHECK(!"a checkpoint colours the row as the line's start does");
    }
  }
  return 0;
}
