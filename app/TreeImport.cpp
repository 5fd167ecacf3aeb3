// The import command: the source text parsed by a tree document, walked depth first into the
// items of the tree view; labels and paths are made from the document when they are asked for.
#include "app/TreeImport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/EngineMemory.h"
#include "app/MainCommands.h"
#include "app/TreeWalk.h"
#include "platform/CodePage.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::app {
namespace {

// The parse takes about as long as the walk; progress is shared out accordingly.
constexpr double kParseShare = 0.5;
// Items walked between two progress reports.
constexpr size_t kItemsPerReport = size_t{1} << 16;

// The walk over a document into items; nullptr when `progress` asked to cancel.
std::shared_ptr<const TreeItems> WalkItems(std::shared_ptr<const tree::JsonDoc> document, Mode pathMode,
                                           MemberOrder order, const platform::ProgressStep& progress,
                                           size_t itemLimit = SIZE_MAX) {
  // One item per value, unless a repeated member name shows a value again.
  const auto expected = std::min(static_cast<size_t>(std::max(document->ValueCount(), 1)), itemLimit);
  std::vector<int32_t> parents;
  std::vector<int32_t> nodes;
  parents.reserve(expected);
  nodes.reserve(expected);
  TreeWalk walk(*document, pathMode, false, order);
  while (parents.size() < itemLimit && walk.Next()) {
    parents.push_back(walk.Parent());
    nodes.push_back(walk.Node());
    if (parents.size() % kItemsPerReport == 0 && !progress.Report(std::min(parents.size(), expected), expected))
      return nullptr;
  }
  progress.Report(expected, expected);
  return std::make_shared<const TreeItems>(std::move(document), pathMode, order, std::move(parents), std::move(nodes));
}

}  // namespace

std::shared_ptr<const TreeItems> ComputeTreeItems(std::string source, Mode pathMode,
                                                  const platform::ProgressStep& progress, MemberOrder order,
                                                  size_t itemLimit) {
  return ComputeTreeItems(std::make_shared<const std::string>(std::move(source)), pathMode, progress, order,
                          itemLimit);
}

std::shared_ptr<const TreeItems> ComputeTreeItems(std::shared_ptr<const std::string> source, Mode pathMode,
                                                  const platform::ProgressStep& progress, MemberOrder order,
                                                  size_t itemLimit) {
  CheckMemoryFor(MemoryUser::TreeDocument, source ? source->size() : 0);
  auto document = std::make_shared<tree::JsonDoc>();
  std::string errorMessage;
  const platform::ProgressStep parseStep = progress.Part(0, kParseShare);
  // Success or not, the walk reads whatever the document holds: after an error, the values
  // stored before it. The document reads the text where it is, shared.
  document->ParseSharedText(std::move(source), false, &errorMessage, &parseStep);
  if (progress.Cancelled()) return nullptr;
  return WalkItems(std::move(document), pathMode, order, progress.Part(kParseShare, 1), itemLimit);
}

std::shared_ptr<const TreeItems> ReorderTreeItems(const TreeItems& items, MemberOrder order,
                                                  const platform::ProgressStep& progress) {
  return WalkItems(items.SharedDocument(), items.PathMode(), order, progress);
}

void MainCommands::OnImportClicked() {
  window_.FinishShowingPieces();
  if (!BeginImport()) return;
  FinishImport(RunImport());
}

// The work runs where the window runs long work, on the window's shared source text or a copy of
// its own: a cancelled import need not be waited for, and its partial document is freed by the
// work itself.
std::shared_ptr<const TreeItems> MainCommands::RunImport() {
  struct Imported {
    std::shared_ptr<const TreeItems> items;
    std::unique_ptr<PreparedTree> rows;  // the view's, the root open
  };
  auto imported = std::make_shared<Imported>();
  const Mode mode = CheckedMode();
  const MemberOrder order = memberOrder_;
  const size_t limit = importItemLimit_;
  const bool finished = RunWorkOnSharedSourceText(
      window_, [imported, mode, order, limit, prepare = window_.WantsPreparedTree()](
                   std::shared_ptr<const std::string> source, const platform::ProgressStep& step) {
        imported->items = ComputeTreeItems(std::move(source), mode, step, order, limit);
        if (prepare && imported->items && !step.Cancelled())
          imported->rows = std::make_unique<PreparedTree>(imported->items, false, TreeOpening{});
      });
  if (finished) {
    importedRows_ = std::move(imported->rows);
    return std::move(imported->items);
  }
  window_.DisposeLater(std::move(imported));  // what a work that ended as it was cancelled made
  return nullptr;
}

bool MainCommands::BeginImport() {
  std::string buffer;
  if (window_.TextView(EditBox::Source, buffer).empty()) {
    window_.ShowMessage(platform::Utf8ToGb18030("JSON原文本内容为空，请输入数据！"),
                        platform::Utf8ToGb18030("json解析"));
    return false;
  }
  window_.SetCaption(PushButton::Import, platform::Utf8ToGb18030("请稍后"));
  window_.SetEnabled(PushButton::Import, false);
  StartImportClock();
  return true;
}

// The boxes are cleared with the new tree, not before the work: an import that is cancelled
// leaves them as they were.
void MainCommands::FinishImport(std::shared_ptr<const TreeItems> items) {
  if (items) {
    window_.SetText(EditBox::Path, {});
    window_.SetText(EditBox::Result, {});
    window_.SetText(EditBox::Find, {});
    ApplyImportedTree(std::move(items));
  }
  window_.SetEnabled(PushButton::Import, true);
  window_.SetCaption(PushButton::Import, platform::Utf8ToGb18030("导入树"));
}

void MainCommands::ImportTree() {
  StartImportClock();
  ApplyImportedTree(RunImport());
}

// The items of the last import are freed where the window frees big things (several gigabytes
// for a big document), once the path table, the view and the status line let go of them.
void MainCommands::ApplyImportedTree(std::shared_ptr<const TreeItems> items) {
  if (!items) return;  // cancelled: the tree and the path table stay as they were
  std::shared_ptr<const TreeItems> previous = importedItems_;
  pathTable_ = ItemPaths(items);
  ShowImportOutcome(items);
  std::unique_ptr<PreparedTree> rows = std::move(importedRows_);
  if (rows && rows->items == items) {
    items.reset();
    window_.LoadPreparedTree(std::move(rows));
  } else {
    window_.LoadTree(std::move(items));
  }
  itemBeforeSelection_ = -1;
  window_.DisposeLater(std::move(previous));
  if (window_.TreeItemCount() > 0) window_.Expand(0);
}

}  // namespace qoxa::app
