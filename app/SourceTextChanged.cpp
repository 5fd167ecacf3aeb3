// Escape decoding whenever the source box's text changes: \u escapes first, then UTF-8 text
// that was taken for GB18030.
//
// The work follows the size of the edit, not of the text. Escapes are decoded only around the
// change: an escape holds none of the bytes that always start a character of their own (quote,
// comma, colon, space, ...), and such a byte ends any run of backslashes, so decoding from the last
// one before the change to the first one after it gives what decoding the whole text would. The
// conversion of UTF-8 depends on the whole text, so the facts that decide it are kept from edit to
// edit (WholeTextFacts). Nothing is written when decoding changes nothing, and what is written
// replaces only the decoded bytes, so the caret and the scroll position stay where the user was.
#include <new>
#include <string>

#include "app/MainCommands.h"
#include "app/text/EscapeDecoding.h"
#include "platform/CodePage.h"

namespace qoxa::app {
namespace {

// True for a byte that never belongs to an escape nor to a longer character.
bool IsBoundaryByte(unsigned char b) { return b < 0x30 || (b >= 0x3A && b <= 0x3F) || b == 0x7F; }

struct Span {
  size_t from = 0;
  size_t to = 0;
};

// From the last boundary byte before `from` (or the start) to the first one at or after `to` (or
// the end), reading outwards in growing steps.
Span DecodingSpan(const WindowServices& window, size_t from, size_t to, size_t length) {
  Span span{0, length};
  for (size_t reach = 64;; reach *= 2) {
    const size_t readFrom = from > reach ? from - reach : 0;
    const std::string before = window.TextRange(EditBox::Source, readFrom, from);
    const size_t found = [&] {
      for (size_t i = before.size(); i > 0; --i) {
        if (IsBoundaryByte(static_cast<unsigned char>(before[i - 1]))) return i - 1;
      }
      return std::string::npos;
    }();
    if (found != std::string::npos) {
      span.from = readFrom + found;
      break;
    }
    if (readFrom == 0) break;
  }
  for (size_t reach = 64;; reach *= 2) {
    const std::string after = window.TextRange(EditBox::Source, to, to + reach);
    size_t i = 0;
    while (i < after.size() && !IsBoundaryByte(static_cast<unsigned char>(after[i]))) ++i;
    if (i < after.size() || to + reach >= length) {
      span.to = to + i;
      break;
    }
  }
  return span;
}

// Writes `decoded` over `undecoded` (bytes [at, at + undecoded.size()) of the source box) where they
// differ; answers the change made.
TextChange WriteDifference(WindowServices& window, size_t at, std::string_view undecoded, std::string_view decoded,
                           const std::function<size_t(size_t)>& mapInside = {}) {
  size_t head = 0;
  while (head < undecoded.size() && head < decoded.size() && undecoded[head] == decoded[head]) ++head;
  size_t tail = 0;
  while (tail < undecoded.size() - head && tail < decoded.size() - head &&
         undecoded[undecoded.size() - 1 - tail] == decoded[decoded.size() - 1 - tail]) {
    ++tail;
  }
  const size_t removed = undecoded.size() - head - tail;
  const size_t inserted = decoded.size() - head - tail;
  window.ReplaceText(EditBox::Source, at + head, at + head + removed, decoded.substr(head, inserted), mapInside);
  return {at + head, removed, inserted, false};
}

}  // namespace

void MainCommands::OnSourceTextChanged() {
  window_.FinishShowingPieces();
  selectionCache_.Clear();  // the kept parse belongs to the old text
  for (auto& cache : comparisonCaches_) {
    if (cache) cache->ClearLater(window_);
  }
  // Our own writes below must not run the handling again (a window may report them as changes).
  if (decodingSource_) return;
  struct Guard {
    MainCommands& commands;
    explicit Guard(MainCommands& c) : commands(c) { commands.decodingSource_ = true; }
    ~Guard() {
      commands.decodingSource_ = false;
      commands.ShowSourceFacts();  // the size and lines of the text as the handling leaves it
    }
  } guard(*this);
  try {
    const TextChange change = window_.TakeTextChange(EditBox::Source);
    std::string whole;  // the whole text, when it was read
    if (change.whole) {
      whole = window_.Text(EditBox::Source);
      if (ContainsBackslashU(whole)) {
        std::string decoded = DecodeEscapes(whole);
        if (decoded != whole) {
          WriteDifference(window_, 0, whole, decoded);
          whole = std::move(decoded);
        }
      }
      sourceFacts_.Forget();
    } else {
      const size_t length = window_.TextLength(EditBox::Source);
      const Span span = DecodingSpan(window_, change.from, change.from + change.inserted, length);
      const std::string undecoded = window_.TextRange(EditBox::Source, span.from, span.to);
      TextChange made = change;
      if (ContainsBackslashU(undecoded)) {
        const std::string decoded = DecodeEscapes(undecoded);
        if (decoded != undecoded) made = Combine(change, WriteDifference(window_, span.from, undecoded, decoded));
      }
      const TextReader readBox = [this](size_t from, size_t to, std::string& scratch) -> std::string_view {
        scratch = window_.TextRange(EditBox::Source, from, to);
        return scratch;
      };
      sourceFacts_.Update(made.from, made.removed, made.inserted, window_.TextLength(EditBox::Source), readBox);
    }

    // UTF-8 text taken for GB18030: converted when the text holds "%E", a byte beyond ASCII, and is
    // UTF-8 throughout.
    const size_t length = change.whole ? whole.size() : window_.TextLength(EditBox::Source);
    // Only a fact not known yet (after a whole new text) reads, and then the whole text: a view of
    // the box's own text rather than a copy of it.
    const TextReader read = [&](size_t from, size_t to, std::string& scratch) -> std::string_view {
      const std::string_view text = change.whole ? std::string_view(whole) : window_.TextView(EditBox::Source, scratch);
      return text.substr(from, to - from);
    };
    if (!sourceFacts_.Holds(WholeTextFacts::kPercentE, length, read) ||
        !sourceFacts_.Holds(WholeTextFacts::kNonAscii, length, read) ||
        sourceFacts_.Holds(WholeTextFacts::kInvalidUtf8, length, read)) {
      return;
    }
    if (!change.whole) whole = window_.Text(EditBox::Source);
    const std::string converted = platform::Utf8ToGb18030(whole);
    // A position keeps its character: the bytes before it are converted to count them anew.
    const auto mapInside = [&whole](size_t offset) {
      return platform::Utf8ToGb18030(std::string_view(whole).substr(0, offset)).size();
    };
    WriteDifference(window_, 0, whole, converted, mapInside);
    sourceFacts_.Forget();
  } catch (const std::bad_alloc&) {
    // Too large to decode in the memory left: the text stays as it is.
    sourceFacts_.Forget();
  }
}

}  // namespace qoxa::app
