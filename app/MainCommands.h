#pragma once
// The commands of the main window: every event handler, written against WindowServices so that
// the Qt window, the tests and the command-line tool run exactly the same code.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandStop.h"
#include "app/SelectionCache.h"
#include "app/TreeItems.h"
#include "app/WindowServices.h"
#include "app/text/EscapeDecoding.h"
#include "app/text/Mode.h"

namespace qoxa::format {
class JsonCodec;
}

namespace qoxa::app {

class SourceSpans;

// What the tree's context menu copies of an item.
enum class ItemText {
  ModePath,   // the path as the checked Mode shows it in the path box
  ModeValue,  // the value as the Mode's engine shows it in the result box
  Label,
  JyPath,  // the path in each Mode's dialect (CopyItemPath)
  ZyPath,
  HxPath,
  E2eePath,
};

// What a typed path named.
struct LocateOutcome {
  int item = -1;            // the item selected (-1: none)
  bool found = false;       // every step of the path was found
  bool expression = false;  // jy read it as a script expression, which names no item
  std::string status;       // the status line's notice (GB18030)
};

struct PathForm;

class MainCommands {
 public:
  // Start-up: creates the empty path table and the codec. Each import makes a tree document of
  // its own, which the items of the tree view and the path table share.
  explicit MainCommands(WindowServices& window);
  // Shutdown: releases them.
  ~MainCommands();
  MainCommands(const MainCommands&) = delete;
  MainCommands& operator=(const MainCommands&) = delete;

  // The window's entry into a command: runs `body` (one or more of the handlers below) as the
  // command `command`. This is the exception boundary of the window's thread: an exception from
  // the command, or from long work it ran (RunWork hands it over), stops the command instead of
  // the program. What the command made is freed as the exception leaves it; the tree, the source
  // text, the current item, the path box and the Mode are as before the command (the import
  // button back), and the status line says in red what stopped and why. Answers false then.
  bool Run(Command command, const std::function<void()>& body);
  // The same report and recovery for an exception the window caught outside a command (its
  // event dispatch, e.g. drawing the tree): `command` names what stopped.
  void ReportStopped(Command command, StopReason reason);

  // Every command below first completes a value still being shown in pieces in the result box
  // (WindowServices::FinishShowingPieces), since those pieces read the selection's parse; node
  // selection does so only before it parses, as its new value takes the old one's place.

  // Main window and start-up (MainWindowCommands.cpp)
  void OnWindowCreated();
  void OnFileDropped(const std::string& fileName);
  // Puts loaded file bytes into the source box as a dropped file is put there (decoding the
  // bytes, then the text-changed handling).
  void LoadDroppedBytes(std::string_view fileBytes);
  // The same for bytes decoded already (ReadDroppedText); the command-line tool loads its input
  // through this.
  void LoadDroppedText(std::string text);
  void OnSourceKeyDown(int keyCode, int modifierState);
  void OnClearClicked();
  void OnModeClicked();

  // Tree import (TreeImport.cpp). The work itself is ComputeTreeItems (TreeImport.h), which
  // touches no window state and may run on another thread; around it, BeginImport (the
  // empty-source message, or the import button made busy: true when the work is to run) and
  // FinishImport (the boxes cleared and the result handed to the tree view and the path table,
  // the button back; a null result, a cancelled import, changes nothing else). OnImportClicked
  // runs the three in a row; ImportTree is the work with ApplyImportedTree, which hands it over.
  void OnImportClicked();
  bool BeginImport();
  void FinishImport(std::shared_ptr<const TreeItems> items);
  void ImportTree();
  // The work of the import as long work of the window (WindowServices::RunWork): nullptr when
  // the user cancelled it.
  std::shared_ptr<const TreeItems> RunImport();
  void ApplyImportedTree(std::shared_ptr<const TreeItems> items);

  // Node selection (NodeSelection.cpp)
  void OnTreeItemChanged();

  // Code generation (CodeGeneration.cpp)
  void OnGenerateCodeClicked();

  // Format and compact (FormatCommands.cpp)
  void OnFormatClicked();
  // The format command's work on the source box's text with the new text handed to `write` in
  // pieces as it is made (see FormatSourceText) instead of put into the box: the command-line
  // tool writes it out as it comes. False, after the command's message, when it cannot format.
  bool FormatSourceBoxTo(const std::function<void(std::string&)>& write);
  void OnCompactClicked();
  // 压缩为一行 (MinifyCommand.cpp): minimal JSON, or the format command's kind of failure.
  void OnMinifyClicked();

  // The tree and the source text in step (SourceAndTree.cpp): the current item's value is
  // marked in the source box while the text is the one imported; Ctrl+Enter in the source box
  // makes the item of the innermost value at the caret current.
  void OnSelectItemAtCaret();
  // The item of the innermost value at a source offset (-1: none, or the text is not the one
  // imported), and the marking of an item's value (node selection runs it for the current item).
  int ItemAtSourceOffset(size_t offset);
  void MarkItemInSource(int item);
  // Copies a text of the item to the clipboard (the tree's context menu, Ctrl+C).
  void CopyItemText(int item, ItemText what);
  // Copies the item's path in the dialect of `mode`, or in a standard form (JSON Pointer, JSONPath, jq).
  void CopyItemPath(int item, Mode mode);
  void CopyItemPath(int item, const PathForm& form);

  // Enter in the path box, "按路径定位" (LocatePath.cpp): the typed path read in the checked Mode's
  // dialect (or another form it is written in, converted into the dialect), its item selected
  // without rewriting the path box, and the Mode's engine's value for it shown. A path that stops
  // selects the item of its longest prefix and says where it stops in the status line.
  LocateOutcome OnPathEntered();

  // The order of each object's members in the tree (MemberOrderCommand.cpp): the next imports
  // list them so, and a tree shown is listed again in that order as long work, with the same
  // item current; paths and values do not change. Cancelled, the tree and the order stay as they
  // were.
  void OnMemberOrderChosen(MemberOrder order);
  MemberOrder ChosenMemberOrder() const { return memberOrder_; }
  // The imports that follow make at most `count` items, the first ones of the whole tree (the
  // command-line tool's select needs none after the item it makes current).
  void LimitImportedItems(size_t count) { importItemLimit_ = count; }

  // "四库对比" (EngineComparison.cpp): each Mode's path of the item and its engine's value there,
  // the differing ones marked; engines not parsed yet parse first, as long work (a cancel: no rows).
  std::vector<ComparisonRow> CompareEngines(int item);
  void OnCompareEngines(int item);  // shows them (WindowServices::ShowComparison)

  // "生成全部成员代码" (AllMembersCode.cpp): the code generation snippet of a container extended
  // by the read lines of every value below it, depth first, at most kAllMembersCodeLines.
  void OnGenerateAllMembersCode(int item);
  static constexpr size_t kAllMembersCodeLines = 500;

  // Find in tree (FindInTree.cpp)
  void OnFindClicked();
  void OnFindNext(bool backwards);

  // Escape decoding of the source text (SourceTextChanged.cpp)
  void OnSourceTextChanged();

  // The status line (StatusLine.cpp): a click on the notice moves the source box's caret to the
  // place the notice names, when it names one.
  void OnNoticeClicked();

  // The checked radio button (jy when none is checked).
  Mode CheckedMode() const;
  const ItemPaths& PathTable() const { return pathTable_; }
  const format::JsonCodec& Codec() { return *codec_; }
  // The parse node selection keeps of the current source text.
  SelectionCache& SelectionEngines() { return selectionCache_; }

 private:
  // The tree and the source text in step (SourceAndTree.cpp).
  void StartImportClock();
  void ShowImportOutcome(std::shared_ptr<const TreeItems> items);
  bool SourceIsImported() const;
  const SourceSpans* Spans();
  void ShowSelectionNotice(const std::string& rejected, Mode mode);
  std::optional<size_t> EngineErrorPlace(Mode mode);
  void RecordSelectionShown(int item);

  void ShowSourceFacts();
  // After a stopped command (see Run): the window put back as it was before it.
  void RecoverFromStop(const std::string* pathBefore);
  uint64_t SourceSizeForUser();
  // Hands a loaded text (PrepareLoadedText) to the source box as its whole new text.
  void AdoptLoadedText(std::unique_ptr<PreparedText> text);
  void ShowNotice(std::string_view text, StatusTone tone = StatusTone::Plain, std::optional<size_t> place = {});

  WindowServices& window_;
  ItemPaths pathTable_;
  std::string pathBuffer_;  // node selection's path, reused from one selection to the next
  // Shared with the format command's work, which may outlive a cancelled command.
  std::shared_ptr<const format::JsonCodec> codec_;
  int32_t selectAllToggle_ = 0;
  bool decodingSource_ = false;  // the text-changed handler's own writes must not run it again
  WholeTextFacts sourceFacts_;   // what decides the conversion of UTF-8 in the source box
  SelectionCache selectionCache_;
  // The comparison's parses of the Modes other than the checked one, by Mode.
  std::vector<std::unique_ptr<SelectionCache>> comparisonCaches_;
  SelectionCache& ComparisonEngines(Mode mode);
  // The size the status line shows: the file's while the source box holds the text loaded from
  // it (at that revision), else the text's size in UTF-8, counted at one revision of the box.
  struct SourceFileSize {
    uint64_t revision = 0;
    uint64_t bytes = 0;
  } sourceFile_;
  struct Utf8Count {
    uint64_t revision = 0;
    size_t length = 0;  // the box's length (GB18030 bytes) when counted
    uint64_t bytes = 0;
  } sourceUtf8_;
  std::optional<size_t> noticePlace_;  // the source offset the notice names
  bool selectionNotice_ = false;       // the notice is node selection's: its engine could not read the text
  // Where the strict engines (hx, E2EE) stopped reading the text, for the revision and Mode it was
  // found for (found again only when either changes).
  struct EnginePlace {
    uint64_t revision = UINT64_MAX;
    Mode mode = Mode::Jy;
    std::optional<size_t> place;
  } enginePlace_;
  // The last import: its items, the source box's revision it read, when it began, and where its
  // values stand in the text (found when first asked for).
  std::shared_ptr<const TreeItems> importedItems_;
  uint64_t importRevision_ = 0;
  std::chrono::steady_clock::time_point importStarted_;
  std::shared_ptr<SourceSpans> spans_;
  // The tree view's rows for the items RunImport made, readied by its work (see
  // WindowServices::WantsPreparedTree); ApplyImportedTree hands them over with the items.
  std::unique_ptr<PreparedTree> importedRows_;
  // What node selection left: for which item, at which revisions of the path and result boxes.
  struct Shown {
    int item = -1;
    uint64_t path = 0;
    uint64_t result = 0;
  } shown_;
  // The tree's current item when node selection last ran: a cancelled first selection makes it
  // current again, and restoringItem_ keeps that from running node selection.
  int itemBeforeSelection_ = -1;
  bool restoringItem_ = false;
  MemberOrder memberOrder_ = MemberOrder::Library;
  size_t importItemLimit_ = SIZE_MAX;
};

// A byte count as the status line (and the file dialog) shows it: "512 字节", "12.30 KiB", "1.20 MiB".
std::string SizeText(uint64_t bytes);
// The size in bytes of a GB18030 text written as UTF-8.
uint64_t Utf8SizeOfGb18030(std::string_view gb18030);

}  // namespace qoxa::app
