#pragma once
// The program's one window. It builds the controls, implements the window services over them and
// turns the controls' events into calls of the commands, which it owns.
#include <QSize>
#include <QWidget>
#include <array>
#include <vector>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/MainCommands.h"
#include "app/WindowServices.h"
#include "app/qt/Theme.h"

class QButtonGroup;
class QFileDialog;
class QMenu;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSettings;

namespace qoxa::textview {
class TextView;
}

namespace qoxa::qt {

class FileDropReceiver;
class ItemTreeView;
class PiecesFill;
class StatusLine;
class TreeFilterControl;
class TreeModel;
class WorkRunner;

class MainWindow : public QWidget, public app::WindowServices {
  Q_OBJECT

 public:
  // Creates the commands (and with them the program-wide objects), then the controls; the window
  // is placed and sized but not shown.
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  app::MainCommands& Commands() { return *commands_; }
  StatusLine& Status() { return *statusLine_; }
  WorkRunner& Work() { return *workRunner_; }
  // The result box's text while it is still being shown in pieces.
  PiecesFill& ResultFill() { return *resultFill_; }
  // The find box's filter mode.
  TreeFilterControl& Filter() { return *filter_; }

  // Where the window keeps what outlives a run: its place and size (restored here, saved when it
  // closes) and the folder of the last opened file. nullptr: nothing is kept.
  void UseSettings(QSettings* settings);
  // Loads the file into the source box exactly as a dropped file is loaded.
  void OpenFile(const QString& fileName);
  // Ctrl+O: a file dialog in the last folder; the chosen file is opened as above.
  void ShowOpenFileDialog();
  // The view options (MainWindowOptions.cpp), kept in the settings: the tree's member order and
  // the colours.
  void ChooseMemberOrder(app::MemberOrder order);
  void ChooseTheme(ThemeChoice choice);
  bool DarkColours() const { return darkColours_; }
  // The tree's "全部展开" and "全部折叠": the item and every item below it opened or closed.
  void SetExpandedBelow(int position, bool expanded);

  // Window services
  std::string Text(app::EditBox box) const override;
  void SetText(app::EditBox box, std::string_view text) override;
  void AdoptText(app::EditBox box, std::string&& text) override;
  app::TextPreparer PreparerOf(app::EditBox box) const override;
  void AdoptPreparedText(app::EditBox box, std::unique_ptr<app::PreparedText> prepared) override;
  void ShowTextInPieces(app::EditBox box, app::TextPieces pieces) override;
  void FinishShowingPieces() override;
  uint64_t TextRevision(app::EditBox box) const override { return revisions_[static_cast<size_t>(box)]; }
  app::TextChange TakeTextChange(app::EditBox box) override;
  size_t TextLength(app::EditBox box) const override;
  std::string TextRange(app::EditBox box, size_t from, size_t to) const override;
  void ReplaceText(app::EditBox box, size_t from, size_t to, std::string_view text,
                   const std::function<size_t(size_t)>& mapInside = {}) override;
  void FocusAndSelectAll(app::EditBox box) override;
  void DropSelection(app::EditBox box) override;
  std::string Caption(app::PushButton button) const override;
  void SetCaption(app::PushButton button, std::string_view caption) override;
  bool IsEnabled(app::PushButton button) const override;
  void SetEnabled(app::PushButton button, bool enabled) override;
  bool IsChecked(app::RadioButton radio) const override;
  void SetChecked(app::RadioButton radio, bool checked) override;
  void LoadTree(std::shared_ptr<const app::TreeItems> items) override;
  bool WantsPreparedTree() const override { return true; }
  void LoadPreparedTree(std::unique_ptr<app::PreparedTree> prepared) override;
  void ClearTree() override;
  std::shared_ptr<const app::TreeItems> ShownItems() const override;
  int TreeItemCount() const override;
  std::string TreeLabel(int position) const override;
  int CurrentItem() const override;
  void SetCurrentItem(int position) override;
  bool IsExpanded(int position) const override;
  void Expand(int position) override;
  void FocusTree() override;
  void SetStatus(app::StatusPart part, std::string_view text, app::StatusTone tone = app::StatusTone::Plain) override;
  size_t CaretOffset(app::EditBox box) const override;
  void SetCaret(app::EditBox box, size_t offset) override;
  void MarkText(app::EditBox box, size_t from, size_t to) override;
  app::TextPlace PlaceOf(app::EditBox box, size_t offset) const override;
  size_t LineCount(app::EditBox box) const override;
  void ShowMessage(std::string_view text, std::string_view title) override;
  void SetClipboardText(std::string_view text) override;
  void ShowComparison(const std::vector<app::ComparisonRow>& rows) override;
  void DispatchPendingEvents() override;
  std::string_view TextView(app::EditBox box, std::string& buffer) const override;
  std::string TextForKeeps(app::EditBox box, const platform::ProgressStep& step = {}) override;
  std::optional<std::string_view> SourceForWork() const override;
  bool RunWork(std::function<void(app::LongWork&)> work) override;
  void DisposeLater(std::shared_ptr<const void> garbage) override;
  // A box's old text, freed off the window's thread like DisposeLater.
  void DisposeTextLater(std::string text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void ConnectEvents();
  void LayOutControls();
  void FitOuterSize();
  // The text view of a box. Whoever reads or changes the result box through it gets its whole
  // text: a value still being shown in pieces is completed first.
  textview::TextView* Editor(app::EditBox box) const;
  QLineEdit* LineEdit(app::EditBox box) const;
  QPushButton* Button(app::PushButton button) const { return buttons_[static_cast<size_t>(button)]; }
  QRadioButton* Radio(app::RadioButton radio) const { return radios_[static_cast<size_t>(radio)]; }
  bool HandleSourceKey(QKeyEvent* event);
  void ShowTreeMenu(const QPoint& position);
  void SelectCurrentItemOnly();
  void InitViewOptions();
  void RestoreViewOptions();
  void AddTreeOptionMenus(QMenu* menu);
  void AddSettingsMenu(QMenu* menu);
  void ApplyColours();
  // Runs a command of the window through the commands' exception boundary (MainCommands::Run).
  void Dispatch(app::Command command, const std::function<void()>& body);
  static void FitFileDialog(QFileDialog& dialog);

  // Created first: the commands create the tree document, the path table and the codec.
  std::unique_ptr<app::MainCommands> commands_;

  QGroupBox* treeGroup_ = nullptr;  // 分组框11
  ItemTreeView* tree_ = nullptr;    // 解析结果树形框
  TreeModel* treeModel_ = nullptr;
  QGroupBox* sourceGroup_ = nullptr;          // 分组框10
  FileDropReceiver* dropReceiver_ = nullptr;  // 拖放对象1: takes files dropped onto the source box
  textview::TextView* source_ = nullptr;      // JSON_源文本
  std::vector<QRadioButton*> radios_;  // one per dialect, in the table's order
  QButtonGroup* radioGroup_ = nullptr;
  QLineEdit* find_ = nullptr;  // JSON_编辑框_查找
  std::array<QPushButton*, 6> buttons_{};
  QLineEdit* path_ = nullptr;             // json语法编辑框
  textview::TextView* result_ = nullptr;  // json_结果编辑框
  PiecesFill* resultFill_ = nullptr;      // a big value shown in the result box while it is written
  StatusLine* statusLine_ = nullptr;      // in the band below the result box
  WorkRunner* workRunner_ = nullptr;      // long work, with its progress in the status line
  TreeFilterControl* filter_ = nullptr;   // the find box's filter mode
  // While long work runs: the source box's text, which it may read from its own thread.
  bool working_ = false;
  std::string_view workSource_;

  // The client size at which every control stands where the layout table puts it; the window
  // never gets smaller than this.
  QSize baseClientSize_;
  bool outerSizeFitted_ = false;
  QSettings* settings_ = nullptr;
  bool geometryRestored_ = false;  // the saved place and size stand instead of the initial ones
  // Per edit box: raised by every change of its text, by the program or the user (never 0).
  std::array<uint64_t, 4> revisions_{1, 1, 1, 1};
  // What changed in the source box since the text-changed handler last asked: the user's edits
  // composed into one change, or a whole change after the program set the text.
  app::PendingTextChange sourceChange_;  // the source box's edits since the handler last took them
  ThemeChoice theme_ = ThemeChoice::System;
  bool darkColours_ = false;
  bool quietTree_ = false;  // the tree is being replaced or focused: its current-item changes are not events
};

}  // namespace qoxa::qt
