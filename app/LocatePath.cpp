// A typed path read: Enter in the path box (and the tree's "按路径定位", the CLI's locate). The path
// is read in the checked Mode's dialect or, failing that, in the first other form that names an
// item; the item is selected without rewriting the path box and the Mode's engine shows its value.
#include <optional>
#include <string>
#include <vector>

#include "app/Dialect.h"
#include "app/MainCommands.h"
#include "app/PathWalk.h"
#include "platform/CodePage.h"

namespace qoxa::app {
namespace {

std::string Gb(std::string_view utf8) { return platform::Utf8ToGb18030(utf8); }

// A path as one form reads it, and how far it goes in the tree.
struct Reading {
  const PathForm* form = nullptr;
  std::vector<PathStep> steps;
  size_t found = 0;
  int item = 0;
  bool Complete() const { return found == steps.size(); }
};

// Two readings that differ only in their index values: the same path counted from 0 and from 1.
// The Mode's own reading decides then, even where it stops.
bool SameShape(const std::vector<PathStep>& a, const std::vector<PathStep>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].member != b[i].member || (a[i].member && a[i].name != b[i].name)) return false;
  }
  return true;
}

// Every form a typed path may be written in: the Mode's dialect first, then the other libraries',
// then the standard syntaxes.
std::vector<const PathForm*> FormsFor(Mode mode) {
  std::vector<const PathForm*> forms{&DialectOf(mode).form};
  for (const Dialect* dialect : Dialects()) {
    if (dialect->mode != mode) forms.push_back(&dialect->form);
  }
  for (const PathForm* form : StandardPathForms()) forms.push_back(form);
  return forms;
}

bool IsStandardForm(const PathForm* form) {
  for (const PathForm* standard : StandardPathForms()) {
    if (standard == form) return true;
  }
  return false;
}

// "路径在“.data.list[3]”之后找不到“nme”；是否要找“name”？"
std::string StopMessage(std::string_view typed, const Reading& reading, const std::vector<std::string>& offers) {
  const size_t before = reading.found == 0 ? 0 : reading.steps[reading.found - 1].end;
  std::string_view missing = typed.substr(before, reading.steps[reading.found].end - before);
  while (!missing.empty() && (missing[0] == '.' || missing[0] == '/')) missing.remove_prefix(1);
  std::string text = before == 0 ? Gb("路径开头找不到“") + std::string(missing) + Gb("”")
                                 : Gb("路径在“") + std::string(typed.substr(0, before)) + Gb("”之后找不到“") +
                                       std::string(missing) + Gb("”");
  for (size_t i = 0; i < offers.size(); ++i) {
    text += Gb(i == 0 ? "；是否要找“" : i + 1 == offers.size() ? "”或“" : "”、“");
    text += offers[i];
  }
  if (!offers.empty()) text += Gb("”？");
  return text;
}

}  // namespace

LocateOutcome MainCommands::OnPathEntered() {
  window_.FinishShowingPieces();
  LocateOutcome outcome;
  const std::optional<Mode> mode = CheckedModeOf(window_);
  if (!mode) return outcome;
  const Dialect& dialect = DialectOf(*mode);
  const std::string typed = window_.Text(EditBox::Path);
  const bool list = window_.TextRange(EditBox::Source, 0, 1) == "[";

  // The first reading that names an item; else the Mode's own reading, or the one that goes furthest.
  std::optional<Reading> chosen;
  std::optional<Reading> standardStop;  // the first reading of a standard syntax, where it stops
  const bool tree = SourceIsImported() && importedItems_->Size() > 0;
  if (tree) {
    for (const PathForm* form : FormsFor(*mode)) {
      Reading reading;
      reading.form = form;
      if (!form->read(typed, list, reading.steps)) continue;
      if (chosen && chosen->form == &dialect.form && SameShape(chosen->steps, reading.steps)) continue;
      reading.found = WalkSteps(*importedItems_, reading.steps, reading.item);
      if (!reading.Complete() && !standardStop && IsStandardForm(form)) standardStop = reading;
      const bool better = !chosen || (chosen->form != &dialect.form && reading.found > chosen->found);
      if (reading.Complete() || better) chosen = std::move(reading);
      if (chosen->Complete()) break;
    }
  }

  // A text a dialect that evaluates expressions cannot read is one, naming no item, unless another
  // form names one wholly or a standard syntax (written unlike any script) reads it.
  const bool ownReads = chosen && chosen->form == &dialect.form;
  if (dialect.evaluatesExpressions && tree && !ownReads && !(chosen && chosen->Complete())) chosen = standardStop;

  // The value comes from a parse of the Mode's engine, made first as long work (cancel: nothing changes).
  if (selectionCache_.NeedsParse(window_, *mode) && !selectionCache_.ParseAhead(window_, *mode)) return outcome;

  const bool converted = chosen && chosen->Complete() && chosen->form != &dialect.form;
  if (converted) {
    std::string path;
    importedItems_->Path(static_cast<size_t>(chosen->item), *mode, path);
    window_.SetText(EditBox::Path, dialect.form.rewrite(path, list));
  }
  const int item = chosen ? chosen->item : -1;
  restoringItem_ = true;  // the path box keeps the typed path: no node selection
  window_.SetCurrentItem(item);
  restoringItem_ = false;
  itemBeforeSelection_ = window_.CurrentItem();
  if (item >= 0 && !window_.IsExpanded(item)) window_.Expand(item);

  const std::optional<std::string> shown = dialect.show(window_, selectionCache_);
  if (!shown) return outcome;  // the user cancelled a lookup: nothing more is said
  const std::string& rejected = *shown;
  RecordSelectionShown(item);
  MarkItemInSource(item);
  outcome.item = item;
  outcome.found = chosen && chosen->Complete();
  if (!chosen) {
    outcome.expression = dialect.evaluatesExpressions;
    outcome.status = outcome.expression
                         ? Gb("不是成员路径：已由") + Gb(dialect.form.caption) + Gb("求值，树中没有对应的项目")
                         : Gb("无法按路径定位：认不出路径的写法");
    if (!tree) outcome.status = Gb("请先导入：树中没有项目");
  } else if (!chosen->Complete()) {
    std::vector<std::string> offers;
    const PathStep& missing = chosen->steps[chosen->found];
    if (missing.member) offers = CloseMemberNames(*importedItems_, chosen->item, missing.name);
    outcome.status = StopMessage(typed, *chosen, offers);
  } else if (converted) {
    outcome.status =
        Gb("已按") + Gb(chosen->form->caption) + Gb("路径读取，转换为") + Gb(dialect.form.caption) + Gb("的路径");
  }
  if (!rejected.empty()) {
    ShowSelectionNotice(rejected, *mode);
  } else {
    ShowNotice(outcome.status, outcome.found || outcome.status.empty() ? StatusTone::Plain : StatusTone::Error);
  }
  return outcome;
}

}  // namespace qoxa::app
