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
  JyPath,  // the path in each Mode's dialect
  ZyPath,
  HxPath,
  E2eePath,
};

class MainCommands {
 public:
  // Start-up: creates the empty path table and the codec. Each import makes a tree document of
  // its own, which the items of the tree view and the path table share.
  explicit MainCommands(WindowServices& window);
  // Shutdown: releases them.
  ~MainCommands();
  MainCommands(const MainCommands&) = delete;
  MainCommands& operator=(const MainCommands&) = delete;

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
  TextReader SourceReader() const;
  void ShowSelectionNotice(const std::string& rejected);
  void RecordSelectionShown(int item);

  void ShowSourceFacts();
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
  // The last import: its items, the source box's revision it read, when it began, and where its
  // values stand in the text (found when first asked for).
  std::shared_ptr<const TreeItems> importedItems_;
  uint64_t importRevision_ = 0;
  std::chrono::steady_clock::time_point importStarted_;
  std::shared_ptr<SourceSpans> spans_;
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
};

// A byte count as the status line (and the file dialog) shows it: "512 字节", "12.30 KiB", "1.20 MiB".
std::string SizeText(uint64_t bytes);
// The size in bytes of a GB18030 text written as UTF-8.
uint64_t Utf8SizeOfGb18030(std::string_view gb18030);

}  // namespace qoxa::app
