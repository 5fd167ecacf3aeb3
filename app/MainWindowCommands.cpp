// The small commands of the main window: window creation, a dropped file, the select-all key
// toggle of the source box, clear and the change of Mode.
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "app/DroppedFile.h"
#include "app/MainCommands.h"
#include "app/text/EscapeDecoding.h"
#include "platform/CodePage.h"
#include "platform/HeapReuse.h"

namespace qoxa::app {
namespace {

constexpr int kKeyZ = 90;
constexpr int kCtrl = 1;

}  // namespace

void MainCommands::OnWindowCreated() {
  // Themed controls and the source box as the drop target belong to the window toolkit: the Qt
  // window does both when it builds its controls, and the headless window has neither.
}

// Reading and decoding run as long work: the window keeps answering, and a cancel leaves the
// text before. A file that cannot be read empties the source box.
void MainCommands::OnFileDropped(const std::string& fileName) {
  window_.FinishShowingPieces();
  struct Loaded {
    bool read = false;
    std::unique_ptr<PreparedText> text;
    uint64_t fileSize = 0;
  };
  auto loaded = std::make_shared<Loaded>();
  const bool finished =
      window_.RunWork([fileName, loaded, prepare = window_.PreparerOf(EditBox::Source)](LongWork& work) {
        work.Detach();  // it holds the file's name, the preparer and its result only
        std::string text;
        loaded->read = ReadDroppedText(fileName, text, work.Step().Part(0, 0.9), &loaded->fileSize);
        if (!loaded->read || work.Cancelled()) return;
        PrepareLoadedText(text);
        try {
          loaded->text = prepare(std::move(text));
        } catch (const std::bad_alloc&) {
          loaded->read = false;
        } catch (const std::length_error&) {
          loaded->read = false;
        }
      });
  if (!finished) {
    window_.DisposeLater(std::move(loaded));
    return;
  }
  if (!loaded->text) loaded->text = std::make_unique<PreparedText>();  // unreadable: an empty box
  AdoptLoadedText(std::move(loaded->text));
  if (loaded->read) sourceFile_ = {window_.TextRevision(EditBox::Source), loaded->fileSize};
  ShowSourceFacts();
  // Besides the empty box, the status line says why.
  ShowNotice(loaded->read ? std::string() : platform::Utf8ToGb18030("无法读取文件：" + fileName), StatusTone::Error);
}

void MainCommands::LoadDroppedBytes(std::string_view fileBytes) {
  std::string text;
  // Memory running out goes to the command (the source box stays as it was), not an empty box.
  try {
    text = DecodeDroppedBytes(fileBytes);
  } catch (const std::length_error&) {
  }
  LoadDroppedText(std::move(text));
}

// The window raises text-changed for a dropped file; program writes do not, so its handling runs
// on the text before it goes into the box: the same decoding, over the text's own bytes, so the
// box gets it once and no second copy is made.
void MainCommands::LoadDroppedText(std::string text) {
  PrepareLoadedText(text);
  auto prepared = std::make_unique<PreparedText>();
  prepared->text = std::move(text);
  AdoptLoadedText(std::move(prepared));
  ShowSourceFacts();
}

void MainCommands::AdoptLoadedText(std::unique_ptr<PreparedText> text) {
  selectionCache_.Clear();
  window_.AdoptPreparedText(EditBox::Source, std::move(text));
  // The change is handled: the next edit's handling starts from this text.
  window_.TakeTextChange(EditBox::Source);
  sourceFacts_.Forget();
}

// A key in the source box touches neither the result box nor a parse (an edit's handling
// completes a value still arriving first): the value goes on arriving.
void MainCommands::OnSourceKeyDown(int keyCode, int modifierState) {
  if (keyCode != kKeyZ || modifierState != kCtrl) return;
  ++selectAllToggle_;
  if (selectAllToggle_ == 1) {
    window_.FocusAndSelectAll(EditBox::Source);
    selectAllToggle_ = -1;
  } else {
    window_.DropSelection(EditBox::Source);
  }
}

void MainCommands::OnClearClicked() {
  window_.FinishShowingPieces();
  for (EditBox box : {EditBox::Source, EditBox::Path, EditBox::Result, EditBox::Find}) window_.SetText(box, {});
  window_.SetChecked(RadioButton::E2ee, false);
  window_.SetChecked(RadioButton::Zy, false);
  window_.SetChecked(RadioButton::Hx, false);
  window_.SetChecked(RadioButton::Jy, true);
  // The spans and the selection cache's parse may take gigabytes: they are freed where the window
  // frees big things (the boxes free their old texts so too), not on its thread. The import stays
  // with the path table until the next import, which frees it so.
  window_.ClearTree();
  window_.DisposeLater(std::exchange(spans_, nullptr));
  itemBeforeSelection_ = -1;
  selectionCache_.ClearLater(window_);
  for (StatusPart part : {StatusPart::Source, StatusPart::Import, StatusPart::Item}) window_.SetStatus(part, {});
  ShowNotice({});
  platform::ReturnFreedMemory();  // the big texts are gone: their memory need not wait for the next one
}

// A Mode's radio button imports the text again with that Mode's paths. The import clears the path
// and result boxes with the new tree; cancelled, it leaves them and the tree as they were, and
// the radio button of the Mode the tree shows is checked again.
void MainCommands::OnModeClicked() {
  window_.FinishShowingPieces();
  const std::shared_ptr<const TreeItems> shown = window_.ShownItems();
  if (!BeginImport()) {
    window_.SetText(EditBox::Path, {});
    window_.SetText(EditBox::Result, {});
    return;
  }
  std::shared_ptr<const TreeItems> items = RunImport();
  if (!items && shown) window_.SetChecked(RadioOf(shown->PathMode()), true);
  FinishImport(std::move(items));
}

}  // namespace qoxa::app
