// "四库对比": for the current item, each Mode's path and the value its engine finds there, with the
// Modes whose value differs from the others marked. Every engine keeps a parse of its own for the
// comparison (the checked Mode's is node selection's), made on demand as long work.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/Dialect.h"
#include "app/MainCommands.h"
#include "platform/CodePage.h"

namespace qoxa::app {
namespace {

// The first `limit` bytes of a value, cut at a character boundary; `cut` when more was there.
std::string FirstPart(TextPieces& pieces, size_t limit, bool& cut) {
  std::string text;
  PiecesStep step = PiecesStep::More;
  while (text.size() <= limit && step != PiecesStep::Last)
    step = pieces(text, limit + 1 - std::min(text.size(), limit));
  cut = text.size() > limit;
  if (!cut) return text;
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + platform::Gb18030CharLength(text, end);
    if (next > limit) break;
    end = next;
  }
  text.resize(end);
  return text;
}

}  // namespace

SelectionCache& MainCommands::ComparisonEngines(Mode mode) {
  if (CheckedModeOf(window_) == mode) return selectionCache_;
  if (comparisonCaches_.size() < Dialects().size()) comparisonCaches_.resize(Dialects().size());
  auto& cache = comparisonCaches_[static_cast<size_t>(mode)];
  if (!cache) cache = std::make_unique<SelectionCache>();
  return *cache;
}

std::vector<ComparisonRow> MainCommands::CompareEngines(int item) {
  window_.FinishShowingPieces();
  std::vector<ComparisonRow> rows;
  if (item < 0 || item >= window_.TreeItemCount() || importedItems_ == nullptr) return rows;
  const bool list = window_.TextRange(EditBox::Source, 0, 1) == "[";
  for (const Dialect* dialect : Dialects()) {
    SelectionCache& engines = ComparisonEngines(dialect->mode);
    // Not parsed yet: parsed now as long work; a cancel ends the comparison.
    if (engines.NeedsParse(window_, dialect->mode) && !engines.ParseAhead(window_, dialect->mode)) return {};
    engines.UseSourceBox(window_);
    std::string path;
    importedItems_->Path(static_cast<size_t>(item), dialect->mode, path);
    ComparisonRow row;
    row.mode = dialect->mode;
    row.path = dialect->form.rewrite(path, list);
    EngineAnswer answer = dialect->lookUp(engines, row.path, false, true);
    if (answer.parse.Ok()) {
      row.value = FirstPart(answer.value, kComparisonValueBytes, row.cut);
    } else {
      row.value = answer.parse.message;
      row.failed = true;
    }
    rows.push_back(std::move(row));
  }
  // The value most engines give is the reference; every other value is marked.
  std::map<std::string, int> counts;
  for (const ComparisonRow& row : rows) ++counts[row.value];
  const ComparisonRow* reference = nullptr;
  int most = 0;
  for (const ComparisonRow& row : rows) {
    if (counts[row.value] > most) {
      most = counts[row.value];
      reference = &row;
    }
  }
  for (ComparisonRow& row : rows) row.differs = reference != nullptr && row.value != reference->value;
  return rows;
}

void MainCommands::OnCompareEngines(int item) {
  const std::vector<ComparisonRow> rows = CompareEngines(item);
  if (!rows.empty()) window_.ShowComparison(rows);
}

}  // namespace qoxa::app
