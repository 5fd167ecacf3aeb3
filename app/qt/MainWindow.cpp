#include "app/qt/MainWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <new>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "app/Dialect.h"
#include "app/qt/AppIcon.h"
#include "app/qt/FileDropReceiver.h"
#include "app/qt/ItemTreeView.h"
#include "app/qt/PiecesFill.h"
#include "app/qt/StatusLine.h"
#include "app/qt/TreeFilterControl.h"
#include "app/qt/TreeModel.h"
#include "app/qt/WorkRunner.h"
#include "platform/CodePage.h"
#include "platform/VirtualMemory.h"
#include "textview/TextView.h"

namespace qoxa::qt {

using app::EditBox;
using app::PushButton;
using app::RadioButton;

namespace {

constexpr QPoint kInitialPosition(50, 50);
constexpr QSize kInitialOuterSize(825, 619);
// The controls of the layout table reach x 814 and y 583, the status line below them y 607; with
// the 4-pixel margin they have on the left and the top, this client size shows every one of them
// whole. It is also the least client size at the start: a frame taller than 8 pixels makes the
// window that much taller than its initial outer size, so that the status line is never cut off
// and no control moves.
constexpr QSize kControlsExtent(818, 611);
constexpr int kStatusLineTop = 587;
constexpr int kStatusLineHeight = 20;
// A text replaced in a box is freed on another thread from this size up.
constexpr size_t kDisposeLaterBytes = size_t{16} << 20;

// 压缩为一行: minimal JSON (M for minify; Ctrl+M alone is taken by some input methods).
constexpr QKeyCombination kMinifyKeys = Qt::CTRL | Qt::SHIFT | Qt::Key_M;

constexpr auto kGeometryKey = "window/geometry";
// The client size the layout grows from (the initial size less the frame): kept with the place
// and size, so that a restored window lays out its controls as the last run did from the start,
// even when the window system reports no frame until later or never sends an event after it.
constexpr auto kLayoutBaseKey = "window/layoutBase";
constexpr auto kLastFolderKey = "files/lastFolder";

QString FromGb(std::string_view gb) {
  const std::string utf8 = platform::Gb18030ToUtf8(gb);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToGb(const QString& text) { return platform::Utf8ToGb18030(text.toUtf8().toStdString()); }

QFont UiFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(pixelSize);
  return font;
}

// A multi-line JSON box: a text view that lays out only the rows on screen.
textview::TextView* MakeJsonEditor(QWidget* parent, const QString& name, bool lineNumbers) {
  auto* editor = new textview::TextView(parent);
  editor->setObjectName(name);
  editor->setFont(UiFont(14));
  editor->SetLineNumbersVisible(lineNumbers);
  return editor;
}

// The keys of the push buttons, shown in their tooltips. None clashes with a key of the window,
// its boxes or the tree (find next has Enter in the find box and F3).
struct ButtonKey {
  PushButton button;
  QKeySequence keys;
};
const std::array<ButtonKey, 4>& ButtonKeys() {
  static const std::array<ButtonKey, 4> keys{{
      {PushButton::Import, QKeySequence(Qt::Key_F5)},
      {PushButton::Format, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
      {PushButton::Compact, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
      {PushButton::GenerateCode, QKeySequence(Qt::CTRL | Qt::Key_G)},
  }};
  return keys;
}

std::vector<std::pair<PushButton, QString>> ButtonTips() {
  const auto keyOf = [](PushButton button) {
    for (const ButtonKey& key : ButtonKeys()) {
      if (key.button == button) return QStringLiteral(" (%1)").arg(key.keys.toString(QKeySequence::NativeText));
    }
    return QString();
  };
  return {
      {PushButton::Find, QStringLiteral("在树中寻找标签含查找框文本的下一项 (F3；上一项 Shift+F3)")},
      {PushButton::Import, QStringLiteral("把源文本导入树") + keyOf(PushButton::Import)},
      {PushButton::Format, QStringLiteral("格式化源文本") + keyOf(PushButton::Format)},
      {PushButton::Compact, QStringLiteral("还原化：去掉源文本中多余的空白") + keyOf(PushButton::Compact)},
      {PushButton::Clear, QStringLiteral("清空所有文本与树")},
      {PushButton::GenerateCode, QStringLiteral("按当前路径生成代码") + keyOf(PushButton::GenerateCode)},
  };
}

int ModifierState(Qt::KeyboardModifiers modifiers) {
  int state = 0;
  if (modifiers & Qt::ControlModifier) state |= 1;
  if (modifiers & Qt::ShiftModifier) state |= 2;
  if (modifiers & Qt::AltModifier) state |= 4;
  return state;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), commands_(std::make_unique<app::MainCommands>(*this)) {
  setWindowTitle(QStringLiteral("QOXA-JSON解析工具 V1.0"));
  setWindowIcon(AppIcon());
  CreateControls();
  ConnectEvents();
  InitViewOptions();
  move(kInitialPosition);
  resize(kInitialOuterSize);
  // Until the window system reports a frame, the client area is the whole outer size.
  baseClientSize_ = kInitialOuterSize;
  setMinimumSize(baseClientSize_.expandedTo(kControlsExtent));
  LayOutControls();
  // Files dropped onto the source box go to the drop receiver.
  dropReceiver_->Register(source_->viewport());
  commands_->OnWindowCreated();
}

MainWindow::~MainWindow() {
  // The commands go first; signals raised while the controls are torn down find none to run.
  // A value still being shown reads their parse: it is dropped before them.
  resultFill_->Drop();
  commands_.reset();
}

void MainWindow::CreateControls() {
  const QFont font12 = UiFont(12);
  const QFont font14 = UiFont(14);

  treeGroup_ = new QGroupBox(QStringLiteral("json列表"), this);
  treeGroup_->setObjectName(QStringLiteral("分组框11"));
  treeGroup_->setFont(font12);
  tree_ = new ItemTreeView(treeGroup_, quietTree_);
  tree_->setObjectName(QStringLiteral("解析结果树形框"));
  tree_->setFont(font14);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  treeModel_ = new TreeModel(this);
  tree_->setModel(treeModel_);

  sourceGroup_ = new QGroupBox(QStringLiteral("json数据"), this);
  sourceGroup_->setObjectName(QStringLiteral("分组框10"));
  sourceGroup_->setFont(font12);
  source_ = MakeJsonEditor(sourceGroup_, QStringLiteral("JSON_源文本"), true);
  source_->SetKeysTakenByOwner({QKeySequence(Qt::CTRL | Qt::Key_Z)});  // the select-all toggle
  // Ctrl+Z is the select-all toggle, so undo and redo have keys of their own.
  source_->SetUndoRedoKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)},
                           {QKeySequence(Qt::CTRL | Qt::Key_Y)});
  source_->SetRoomForEdits(true);
  dropReceiver_ = new FileDropReceiver(sourceGroup_, [this](const std::string& fileName) {
    Dispatch(app::Command::LoadFile, [&] { commands_->OnFileDropped(fileName); });
  });
  dropReceiver_->setObjectName(QStringLiteral("拖放对象1"));

  radioGroup_ = new QButtonGroup(this);
  radioGroup_->setExclusive(true);
  for (const app::Dialect* dialect : app::Dialects()) {
    auto* radio =
        new QRadioButton(QString::fromUtf8(dialect->radioText.data(), qsizetype(dialect->radioText.size())), this);
    radio->setObjectName(QString::fromUtf8(dialect->form.caption.data(), qsizetype(dialect->form.caption.size())));
    radio->setFont(font12);
    // Each radio button's tooltip names the library whose paths and values it shows.
    radio->setToolTip(QString::fromUtf8(dialect->radioTip.data(), qsizetype(dialect->radioTip.size())));
    radioGroup_->addButton(radio, static_cast<int>(radios_.size()));
    radios_.push_back(radio);
  }
  Radio(RadioButton::Jy)->setChecked(true);

  find_ = new QLineEdit(this);
  find_->setObjectName(QStringLiteral("JSON_编辑框_查找"));

  // In the order of the PushButton enumeration.
  const char* buttonNames[] = {"寻找json文本", "JSON解析_按钮_解析", "JSON解析_按钮_格式化",
                               "还原化",       "JSON解析_按钮_清空", "JSON生成代码"};
  const char* buttonTexts[] = {"寻找文本", "导入树", "格式化", "还原化", "清空文本", "生成代码"};
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i] = new QPushButton(QString::fromUtf8(buttonTexts[i]), this);
    buttons_[i]->setObjectName(QString::fromUtf8(buttonNames[i]));
    buttons_[i]->setFont(font12);
    buttons_[i]->setAutoDefault(false);
  }
  for (const auto& [button, tip] : ButtonTips()) Button(button)->setToolTip(tip);

  path_ = new QLineEdit(this);
  path_->setObjectName(QStringLiteral("json语法编辑框"));
  path_->setFont(font14);
  QPalette red = path_->palette();
  red.setColor(QPalette::Text, QColor(255, 0, 0));
  path_->setPalette(red);

  result_ = MakeJsonEditor(this, QStringLiteral("json_结果编辑框"), false);
  resultFill_ = new PiecesFill(result_);
  resultFill_->guard = [this](const std::function<void()>& body) { Dispatch(app::Command::Selection, body); };

  statusLine_ = new StatusLine(this);
  statusLine_->setObjectName(QStringLiteral("状态栏"));
  statusLine_->setFont(font12);
  workRunner_ = new WorkRunner(this, statusLine_);
  // The tree opens or closes everything below an item as long work; should that fail (no memory
  // for the copy of its outline), the tree stays as it was and the status line says so.
  tree_->SetWorkRunner([this](std::function<void(app::LongWork&)> work) {
    app::StopReason reason = app::StopReason::Fault;
    try {
      return workRunner_->Run(std::move(work));
    } catch (const std::bad_alloc&) {
      reason = app::StopReason::OutOfMemory;
    } catch (...) {
    }
    if (commands_) commands_->ReportStopped(app::Command::Display, reason);
    return false;
  });
}

void MainWindow::ConnectEvents() {
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    if (!commands_ || quietTree_) return;
    Dispatch(app::Command::Selection, [this] { commands_->OnTreeItemChanged(); });
    // A cancelled first selection has made the item before current again, while the view may still
    // be handling the press that chose this one: it selects the pressed row after this handler. The
    // selection follows the current item once that is done.
    if (tree_->currentIndex() != current) QTimer::singleShot(0, this, &MainWindow::SelectCurrentItemOnly);
  });
  // The user's edits of the source box run escape decoding at once; the view reports them after
  // it has finished with them, so the handler may change the text again.
  connect(source_, &textview::TextView::Edited, this, [this](size_t from, size_t removed, size_t inserted) {
    sourceChange_.Add({from, removed, inserted, false});
    Dispatch(app::Command::SourceEdit, [this] { commands_->OnSourceTextChanged(); });
  });
  // Every change of a box's text raises its revision, whoever made it.
  for (const auto& [box, editor] : {std::pair{EditBox::Source, source_}, std::pair{EditBox::Result, result_}}) {
    connect(editor, &textview::TextView::TextChanged, this,
            [this, box = box] { ++revisions_[static_cast<size_t>(box)]; });
  }
  for (const auto& [box, line] : {std::pair{EditBox::Path, path_}, std::pair{EditBox::Find, find_}}) {
    connect(line, &QLineEdit::textChanged, this, [this, box = box] { ++revisions_[static_cast<size_t>(box)]; });
  }
  // Enter in the path box, or "按路径定位" in its menu, reads the typed path.
  connect(path_, &QLineEdit::returnPressed, this, [this] {
    Dispatch(app::Command::Locate, [this] { commands_->OnPathEntered(); });
  });
  path_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(path_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    QMenu* menu = path_->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction* locate = menu->addAction(QStringLiteral("按路径定位"));
    locate->setEnabled(treeModel_->ItemCount() > 0);
    connect(locate, &QAction::triggered, this, [this] {
      Dispatch(app::Command::Locate, [this] { commands_->OnPathEntered(); });
    });
    menu->popup(path_->mapToGlobal(position));
  });
  source_->installEventFilter(this);
  tree_->installEventFilter(this);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QWidget::customContextMenuRequested, this, &MainWindow::ShowTreeMenu);
  connect(source_, &textview::TextView::ContextMenuAboutToShow, this, [this](QMenu* menu) {
    menu->addSeparator();
    QAction* select = menu->addAction(QStringLiteral("选中树中的节点(&N)"));
    select->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    select->setEnabled(treeModel_->ItemCount() > 0);
    connect(select, &QAction::triggered, this, [this] {
      Dispatch(app::Command::SelectAtCaret, [this] { commands_->OnSelectItemAtCaret(); });
    });
    QAction* minify = menu->addAction(QStringLiteral("压缩为一行(&M)"));
    minify->setShortcut(QKeySequence(kMinifyKeys));
    connect(minify, &QAction::triggered, this, [this] {
      Dispatch(app::Command::Minify, [this] { commands_->OnMinifyClicked(); });
    });
    AddSettingsMenu(menu);
  });
  auto* minifyKey = new QShortcut(QKeySequence(kMinifyKeys), this);
  connect(minifyKey, &QShortcut::activated, this, [this] {
    Dispatch(app::Command::Minify, [this] { commands_->OnMinifyClicked(); });
  });
  // A highlight marks a place in the text as it was; an edit ends it.
  connect(source_, &textview::TextView::TextChanged, this, [this] { source_->SetMark(0, 0); });
  connect(statusLine_, &StatusLine::NoticeClicked, this,
          [this] { Dispatch(app::Command::GoToNotice, [this] { commands_->OnNoticeClicked(); }); });

  for (QRadioButton* radio : radios_) {
    connect(radio, &QRadioButton::clicked, this,
            [this] { Dispatch(app::Command::ModeChange, [this] { commands_->OnModeClicked(); }); });
  }
  const std::tuple<PushButton, app::Command, void (app::MainCommands::*)()> handlers[] = {
      {PushButton::Find, app::Command::Find, &app::MainCommands::OnFindClicked},
      {PushButton::Import, app::Command::Import, &app::MainCommands::OnImportClicked},
      {PushButton::Format, app::Command::Format, &app::MainCommands::OnFormatClicked},
      {PushButton::Compact, app::Command::Compact, &app::MainCommands::OnCompactClicked},
      {PushButton::Clear, app::Command::Clear, &app::MainCommands::OnClearClicked},
      {PushButton::GenerateCode, app::Command::GenerateCode, &app::MainCommands::OnGenerateCodeClicked},
  };
  for (const auto& [button, command, handler] : handlers) {
    connect(Button(button), &QPushButton::clicked, this, [this, command = command, handler = handler] {
      Dispatch(command, [this, handler] { (commands_.get()->*handler)(); });
    });
  }
  // The buttons' keys click them (a disabled button ignores its key).
  for (const auto& [button, keys] : ButtonKeys()) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, Button(button), &QPushButton::click);
  }
  auto* open = new QShortcut(QKeySequence::Open, this);
  connect(open, &QShortcut::activated, this, &MainWindow::ShowOpenFileDialog);
  filter_ = new TreeFilterControl(find_, tree_, treeModel_, statusLine_, [this](int item, bool quiet) {
    if (!quiet) return SetCurrentItem(item);
    quietTree_ = true;
    tree_->setCurrentIndex(treeModel_->IndexOf(item));
    quietTree_ = false;
  });
  // Find next: Enter in the find box and F3; find previous: Shift+F3 (among the matches while the
  // tree is filtered).
  connect(find_, &QLineEdit::returnPressed, this, [this] {
    if (filter_->Active()) return filter_->Next(false);
    Dispatch(app::Command::FindNext, [this] { commands_->OnFindNext(false); });
  });
  for (const auto& [keys, backwards] :
       {std::pair{QKeySequence(Qt::Key_F3), false}, std::pair{QKeySequence(Qt::SHIFT | Qt::Key_F3), true}}) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, [this, backwards = backwards] {
      if (filter_->Active()) return filter_->Next(backwards);
      Dispatch(app::Command::FindNext, [this, backwards] { commands_->OnFindNext(backwards); });
    });
  }
}

// The tree's context menu, for the item under the mouse (which the press has made current).
void MainWindow::ShowTreeMenu(const QPoint& position) {
  const QModelIndex index = tree_->indexAt(position);
  const int item = treeModel_->PositionOf(index);
  if (item < 0 || !commands_) return;
  auto* menu = new QMenu(tree_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const auto copy = [&](QMenu* into, const QString& text, app::ItemText what) {
    QAction* action = into->addAction(text);
    connect(action, &QAction::triggered, this, [this, item, what] {
      Dispatch(app::Command::CopyItem, [this, item, what] { commands_->CopyItemText(item, what); });
    });
    return action;
  };
  copy(menu, QStringLiteral("复制路径(&P)"), app::ItemText::ModePath)->setShortcut(QKeySequence::Copy);
  copy(menu, QStringLiteral("复制值(&V)"), app::ItemText::ModeValue);
  copy(menu, QStringLiteral("复制标签(&L)"), app::ItemText::Label);
  QMenu* dialects = menu->addMenu(QStringLiteral("按模式复制路径(&M)"));
  for (const app::Dialect* dialect : app::Dialects()) {
    // "精易 (jy)", "zyjson (zy)", "彗星 (hx)", "E2EE": the library and, unless it is the same, its radio button.
    QString text = QString::fromUtf8(dialect->form.caption.data(), qsizetype(dialect->form.caption.size()));
    const QString radioText = QString::fromUtf8(dialect->radioText.data(), qsizetype(dialect->radioText.size()));
    if (radioText != text) text += QStringLiteral(" (%1)").arg(radioText);
    QAction* action = dialects->addAction(text);
    connect(action, &QAction::triggered, this, [this, item, mode = dialect->mode] {
      Dispatch(app::Command::CopyItem, [this, item, mode] { commands_->CopyItemPath(item, mode); });
    });
  }
  dialects->addSeparator();
  for (const app::PathForm* form : app::StandardPathForms()) {
    QAction* action = dialects->addAction(QString::fromUtf8(form->caption.data(), qsizetype(form->caption.size())));
    connect(action, &QAction::triggered, this, [this, item, form] {
      Dispatch(app::Command::CopyItem, [this, item, form] { commands_->CopyItemPath(item, *form); });
    });
  }
  menu->addSeparator();
  const bool container = treeModel_->hasChildren(index);
  connect(menu->addAction(QStringLiteral("四库对比(&D)")), &QAction::triggered, this, [this, item] {
    Dispatch(app::Command::CompareEngines, [this, item] { commands_->OnCompareEngines(item); });
  });
  QAction* allCode = menu->addAction(QStringLiteral("生成全部成员代码(&G)"));
  allCode->setEnabled(container);
  connect(allCode, &QAction::triggered, this, [this, item] {
    Dispatch(app::Command::AllMembersCode, [this, item] { commands_->OnGenerateAllMembersCode(item); });
  });
  menu->addSeparator();
  for (const auto& [text, expanded] : {std::pair{"全部展开(&E)", true}, std::pair{"全部折叠(&C)", false}}) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setEnabled(container);
    connect(action, &QAction::triggered, this, [this, item, expanded = expanded] { SetExpandedBelow(item, expanded); });
  }
  menu->addSeparator();
  AddTreeOptionMenus(menu);
  menu->popup(tree_->viewport()->mapToGlobal(position));
}

// Every command enters through the commands' exception boundary: an exception stops the command,
// never the program, and never crosses Qt's own code.
void MainWindow::Dispatch(app::Command command, const std::function<void()>& body) {
  if (commands_) commands_->Run(command, body);
}

void MainWindow::SelectCurrentItemOnly() {
  const QModelIndex current = tree_->currentIndex();
  if (current.isValid()) {
    tree_->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    tree_->selectionModel()->clearSelection();
  }
}

void MainWindow::SetExpandedBelow(int position, bool expanded) {
  tree_->SetExpandedBelow(treeModel_->IndexOf(position), expanded);
}

void MainWindow::UseSettings(QSettings* settings) {
  settings_ = settings;
  if (settings_ == nullptr) return;
  RestoreViewOptions();
  const QByteArray geometry = settings_->value(QLatin1String(kGeometryKey)).toByteArray();
  if (geometry.isEmpty()) return;
  // The saved client size may be below the initial one (that of a window with a frame): the base
  // of the last run limits it, or until the frame is known only the controls' extent.
  const QSize savedBase = settings_->value(QLatin1String(kLayoutBaseKey)).toSize();
  const QSize baseBefore = baseClientSize_;
  if (savedBase.isValid()) baseClientSize_ = savedBase.boundedTo(kInitialOuterSize).expandedTo(kControlsExtent);
  setMinimumSize(savedBase.isValid() ? baseClientSize_ : kControlsExtent);
  geometryRestored_ = restoreGeometry(geometry);
  if (!geometryRestored_) {
    baseClientSize_ = baseBefore;
    setMinimumSize(baseClientSize_.expandedTo(kControlsExtent));
  }
  LayOutControls();
}

void MainWindow::OpenFile(const QString& fileName) {
  if (settings_ != nullptr) settings_->setValue(QLatin1String(kLastFolderKey), QFileInfo(fileName).absolutePath());
  Dispatch(app::Command::LoadFile,
           [this, &fileName] { commands_->OnFileDropped(QFile::encodeName(fileName).toStdString()); });
}

// Wide enough that the name, size, type and date columns of the list read whole.
void MainWindow::FitFileDialog(QFileDialog& dialog) {
  dialog.resize(std::max(dialog.width(), 880), std::max(dialog.height(), 520));
  auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (list == nullptr) return;
  const QFontMetrics metrics(list->font());
  // The widest texts the columns show in Chinese: a size, a type, a date and time.
  const QString widest[] = {QString(), QStringLiteral("1,023.99 KiB"), QStringLiteral("JSON 文件类型名称"),
                            QStringLiteral("2026/12/31 23:59")};
  for (int column = 1; column < 4; ++column) {
    const int wanted = metrics.horizontalAdvance(widest[column]) + 24;
    if (list->header()->sectionSize(column) < wanted) list->header()->resizeSection(column, wanted);
  }
  list->header()->resizeSection(0, std::max(list->header()->sectionSize(0), 300));
  // The places on the left wide enough for a folder's name.
  if (auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter")); splitter && splitter->count() == 2) {
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    if (splitter->sizes().value(0) < 160) splitter->setSizes({160, std::max(0, total - 160)});
  }
}

void MainWindow::ShowOpenFileDialog() {
  const QString folder =
      settings_ != nullptr ? settings_->value(QLatin1String(kLastFolderKey), QDir::homePath()).toString() : QString();
  QFileDialog dialog(this, QStringLiteral("打开 JSON 文件"), folder,
                     QStringLiteral("JSON 文件 (*.json *.geojson *.jsonl *.txt);;所有文件 (*)"));
  dialog.setObjectName(QStringLiteral("打开文件对话框"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  FitFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  OpenFile(dialog.selectedFiles().first());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (settings_ != nullptr) {
    settings_->setValue(QLatin1String(kGeometryKey), saveGeometry());
    settings_->setValue(QLatin1String(kLayoutBaseKey), baseClientSize_);
  }
  QWidget::closeEvent(event);
}

// Places every control. At the base client size the positions and sizes are those of the layout
// table. Extra width is split evenly between the tree's side and the source's side; extra height
// goes two thirds to the two group boxes and one third to the result box. The radio buttons and
// the buttons under the source box keep their places beside it: those on the left follow its left
// edge, the find box, the find button, the clear and code buttons follow its right edge (the find
// box takes the source side's extra width), and all of them follow its bottom edge.
void MainWindow::LayOutControls() {
  const int dx = std::max(0, width() - baseClientSize_.width());
  const int dy = std::max(0, height() - baseClientSize_.height());
  const int dxTree = dx / 2;
  const int dxSource = dx - dxTree;
  const int dyTop = dy * 2 / 3;
  const int dyResult = dy - dyTop;

  treeGroup_->setGeometry(4, 2, 412 + dxTree, 414 + dyTop);
  tree_->setGeometry(8, 20, 396 + dxTree, 386 + dyTop);
  sourceGroup_->setGeometry(420 + dxTree, 2, 394 + dxSource, 358 + dyTop);
  source_->setGeometry(8, 20, 378 + dxSource, 330 + dyTop);

  const int left = dxTree;  // follows the source side's left edge
  const int right = dx;     // follows its right edge
  Radio(RadioButton::Jy)->setGeometry(426 + left, 363 + dyTop, 40, 24);
  Radio(RadioButton::Zy)->setGeometry(474 + left, 363 + dyTop, 46, 24);
  Radio(RadioButton::Hx)->setGeometry(523 + left, 363 + dyTop, 47, 24);
  Radio(RadioButton::E2ee)->setGeometry(569 + left, 363 + dyTop, 48, 24);
  for (size_t i = 4; i < radios_.size(); ++i) {  // a dialect added to the four goes on the same row
    radios_[i]->setGeometry(569 + left + 52 * static_cast<int>(i - 3), 363 + dyTop, 48, 24);
  }
  find_->setGeometry(624 + left, 364 + dyTop, 112 + dxSource, 21);
  Button(PushButton::Find)->setGeometry(744 + right, 361 + dyTop, 69, 25);
  Button(PushButton::Import)->setGeometry(419 + left, 391 + dyTop, 50, 25);
  Button(PushButton::Format)->setGeometry(482 + left, 391 + dyTop, 50, 25);
  Button(PushButton::Compact)->setGeometry(545 + left, 391 + dyTop, 50, 25);
  Button(PushButton::Clear)->setGeometry(651 + right, 391 + dyTop, 64, 25);
  Button(PushButton::GenerateCode)->setGeometry(744 + right, 391 + dyTop, 68, 25);
  path_->setGeometry(4, 421 + dyTop, 810 + dx, 21);
  result_->setGeometry(4, 448 + dyTop, 810 + dx, 135 + dyResult);
  statusLine_->setGeometry(4, kStatusLineTop + dy, 810 + dx, kStatusLineHeight);
}

// The outer size includes the frame. The frame is known only once the window system has
// decorated the shown window; then the client area shrinks by it, once, and that client size
// becomes the base of the layout and the minimum size (never less than the controls need).
void MainWindow::FitOuterSize() {
  if (outerSizeFitted_ || !isVisible()) return;
  const QSize frame = frameGeometry().size() - geometry().size();
  if (frame.width() <= 0 && frame.height() <= 0) return;
  outerSizeFitted_ = true;
  baseClientSize_ = (kInitialOuterSize - frame).expandedTo(kControlsExtent);
  setMinimumSize(baseClientSize_);
  // The base has changed: the controls move to where it puts them at this size (a restored size
  // raises no resize event that would do it, and they kept the places of the base before).
  LayOutControls();
  if (geometryRestored_) return;  // the size and place of the last run stand
  resize(baseClientSize_);
  move(kInitialPosition);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitOuterSize();
  LayOutControls();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitOuterSize();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FitOuterSize();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == source_ && event->type() == QEvent::KeyPress) {
    return HandleSourceKey(static_cast<QKeyEvent*>(event));
  }
  // Ctrl+C on an item copies its path (the view itself would copy its label).
  if (watched == tree_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event) == QKeySequence::Copy) {
    if (CurrentItem() >= 0)
      Dispatch(app::Command::CopyItem, [this] { commands_->CopyItemText(CurrentItem(), app::ItemText::ModePath); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Every key reaches the editor after the handler has seen it, except Ctrl+Z: the handler's
// select-all toggle is its only effect, so the editor's own undo does not run on top of it.
bool MainWindow::HandleSourceKey(QKeyEvent* event) {
  const int modifierState = ModifierState(event->modifiers());
  // Ctrl+Enter: the item of the value at the caret; the box gets no line break.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifierState == 1) {
    Dispatch(app::Command::SelectAtCaret, [this] { commands_->OnSelectItemAtCaret(); });
    return true;
  }
  Dispatch(app::Command::SourceKey,
           [this, event, modifierState] { commands_->OnSourceKeyDown(event->key(), modifierState); });
  return event->key() == Qt::Key_Z && modifierState == 1;
}

textview::TextView* MainWindow::Editor(EditBox box) const {
  switch (box) {
    case EditBox::Source: return source_;
    case EditBox::Result: resultFill_->Finish(); return result_;
    default: return nullptr;
  }
}

QLineEdit* MainWindow::LineEdit(EditBox box) const {
  switch (box) {
    case EditBox::Path: return path_;
    case EditBox::Find: return find_;
    default: return nullptr;
  }
}

std::string MainWindow::Text(EditBox box) const {
  if (const textview::TextView* editor = Editor(box)) return editor->Text();
  return ToGb(LineEdit(box)->text());
}

// A text set by the program shows from its first character, with the caret at the start.
void MainWindow::SetText(EditBox box, std::string_view text) {
  if (Editor(box) != nullptr) {
    AdoptText(box, std::string(text));
    return;
  }
  ++revisions_[static_cast<size_t>(box)];
  LineEdit(box)->setText(FromGb(text));
}

void MainWindow::AdoptText(EditBox box, std::string&& text) {
  if (box == EditBox::Result) resultFill_->Drop();  // the new text takes the place of the rest
  textview::TextView* editor = Editor(box);
  if (editor == nullptr) {
    SetText(box, text);
    return;
  }
  ++revisions_[static_cast<size_t>(box)];
  if (box == EditBox::Source) sourceChange_.AddWhole();
  if (editor->Length() >= kDisposeLaterBytes) DisposeTextLater(editor->TakeText());
  editor->SetText(std::move(text));
}

namespace {

// A text for a text view with its line index, made off the window's thread.
struct IndexedForView : app::PreparedText {
  textview::TextDocument::IndexedText indexed;
};

}  // namespace

app::TextPreparer MainWindow::PreparerOf(EditBox box) const {
  const textview::TextView* editor = box == EditBox::Source ? source_ : nullptr;
  if (editor == nullptr) return app::WindowServices::PreparerOf(box);
  return [roomForEdits = editor->RoomForEdits()](std::string&& text) -> std::unique_ptr<app::PreparedText> {
    auto prepared = std::make_unique<IndexedForView>();
    prepared->indexed = textview::TextDocument::IndexText(std::move(text), roomForEdits);
    return prepared;
  };
}

void MainWindow::AdoptPreparedText(EditBox box, std::unique_ptr<app::PreparedText> prepared) {
  auto* indexed = dynamic_cast<IndexedForView*>(prepared.get());
  if (box != EditBox::Source || indexed == nullptr) {
    AdoptText(box, std::move(prepared->text));
    return;
  }
  ++revisions_[static_cast<size_t>(box)];
  sourceChange_.AddWhole();
  if (source_->Length() >= kDisposeLaterBytes) DisposeTextLater(source_->TakeText());
  source_->SetIndexedText(std::move(indexed->indexed));
}

void MainWindow::ShowTextInPieces(EditBox box, app::TextPieces pieces) {
  if (box != EditBox::Result) {
    app::WindowServices::ShowTextInPieces(box, std::move(pieces));
    return;
  }
  resultFill_->Show(std::move(pieces), [this](std::string&& text) { AdoptText(EditBox::Result, std::move(text)); });
}

void MainWindow::FinishShowingPieces() {
  resultFill_->FinishAsWork([this](std::function<void(app::LongWork&)> work) { return RunWork(std::move(work)); });
}

app::TextChange MainWindow::TakeTextChange(EditBox box) {
  if (box != EditBox::Source) return {};
  return sourceChange_.Take();
}

size_t MainWindow::TextLength(EditBox box) const {
  if (const textview::TextView* editor = Editor(box)) return editor->Length();
  return Text(box).size();
}

std::string MainWindow::TextRange(EditBox box, size_t from, size_t to) const {
  if (const textview::TextView* editor = Editor(box)) return editor->TextRange(from, to);
  return app::WindowServices::TextRange(box, from, to);
}

void MainWindow::ReplaceText(EditBox box, size_t from, size_t to, std::string_view text,
                             const std::function<size_t(size_t)>& mapInside) {
  textview::TextView* editor = Editor(box);
  if (editor == nullptr) {
    app::WindowServices::ReplaceText(box, from, to, text, mapInside);
    return;
  }
  editor->ReplaceRange(from, to, text, mapInside);
}

void MainWindow::FocusAndSelectAll(EditBox box) {
  if (textview::TextView* editor = Editor(box)) {
    editor->setFocus(Qt::OtherFocusReason);
    editor->SelectAll();
    return;
  }
  LineEdit(box)->setFocus(Qt::OtherFocusReason);
  LineEdit(box)->selectAll();
}

// Only the highlight goes: the box keeps the keyboard focus, so the next Ctrl+Z reaches it.
void MainWindow::DropSelection(EditBox box) {
  if (textview::TextView* editor = Editor(box)) {
    editor->ClearSelection();
    return;
  }
  LineEdit(box)->deselect();
}

std::string MainWindow::Caption(PushButton button) const { return ToGb(Button(button)->text()); }

void MainWindow::SetCaption(PushButton button, std::string_view caption) { Button(button)->setText(FromGb(caption)); }

bool MainWindow::IsEnabled(PushButton button) const { return Button(button)->isEnabled(); }

void MainWindow::SetEnabled(PushButton button, bool enabled) { Button(button)->setEnabled(enabled); }

bool MainWindow::IsChecked(RadioButton radio) const { return Radio(radio)->isChecked(); }

void MainWindow::SetChecked(RadioButton radio, bool checked) {
  if (checked || !Radio(radio)->isChecked()) {
    Radio(radio)->setChecked(checked);
    return;
  }
  // An exclusive group keeps its checked button checked; unchecking it by program leaves none.
  radioGroup_->setExclusive(false);
  Radio(radio)->setChecked(false);
  radioGroup_->setExclusive(true);
}

// Replacing the items drops the current item without raising the current-item-changed event:
// there is no item to select any more.
void MainWindow::LoadTree(std::shared_ptr<const app::TreeItems> items) {
  quietTree_ = true;
  treeModel_->Load(std::move(items));
  quietTree_ = false;
  if (filter_ != nullptr) filter_->TreeLoaded();
}

void MainWindow::LoadPreparedTree(std::unique_ptr<app::PreparedTree> prepared) {
  quietTree_ = true;
  treeModel_->LoadPrepared(std::move(prepared));
  quietTree_ = false;
  if (filter_ != nullptr) filter_->TreeLoaded();
}

void MainWindow::ClearTree() {
  quietTree_ = true;
  treeModel_->Clear();
  quietTree_ = false;
  if (filter_ != nullptr) filter_->TreeLoaded();
}

int MainWindow::TreeItemCount() const { return treeModel_->ItemCount(); }

std::shared_ptr<const app::TreeItems> MainWindow::ShownItems() const { return treeModel_->Items(); }

std::string MainWindow::TreeLabel(int position) const { return treeModel_->Label(position); }

int MainWindow::CurrentItem() const { return treeModel_->PositionOf(tree_->currentIndex()); }

void MainWindow::SetCurrentItem(int position) {
  const QModelIndex index = treeModel_->IndexOf(position);
  tree_->setCurrentIndex(index);                // raises the current-item-changed event when it changes
  if (index.isValid()) tree_->scrollTo(index);  // also expands its ancestors
}

bool MainWindow::IsExpanded(int position) const {
  const QModelIndex index = treeModel_->IndexOf(position);
  return index.isValid() && tree_->isExpanded(index);
}

void MainWindow::Expand(int position) {
  const QModelIndex index = treeModel_->IndexOf(position);
  if (index.isValid()) tree_->expand(index);
}

void MainWindow::FocusTree() { tree_->setFocus(Qt::OtherFocusReason); }

void MainWindow::SetStatus(app::StatusPart part, std::string_view text, app::StatusTone tone) {
  statusLine_->SetPart(part, FromGb(text), tone);
}

size_t MainWindow::CaretOffset(EditBox box) const {
  const textview::TextView* editor = Editor(box);
  return editor != nullptr ? editor->CaretOffset() : static_cast<size_t>(LineEdit(box)->cursorPosition());
}

void MainWindow::SetCaret(EditBox box, size_t offset) {
  textview::TextView* editor = Editor(box);
  if (editor == nullptr) return;
  editor->setFocus(Qt::OtherFocusReason);
  offset = std::min(offset, editor->Length());
  editor->SetSelection(offset, offset);
}

void MainWindow::MarkText(EditBox box, size_t from, size_t to) {
  textview::TextView* editor = Editor(box);
  if (editor == nullptr) return;
  editor->SetMark(from, to);
  if (from < to) editor->ScrollToShow(from);
}

app::TextPlace MainWindow::PlaceOf(EditBox box, size_t offset) const {
  const textview::TextView* editor = Editor(box);
  if (editor == nullptr) return app::WindowServices::PlaceOf(box, offset);
  const textview::TextView::LineColumn place = editor->LineColumnOf(std::min(offset, editor->Length()));
  return {place.line + 1, place.column + 1};
}

size_t MainWindow::LineCount(EditBox box) const {
  const textview::TextView* editor = Editor(box);
  return editor != nullptr ? editor->LineCount() : app::WindowServices::LineCount(box);
}

void MainWindow::ShowMessage(std::string_view text, std::string_view title) {
  const QString caption = title.empty() ? windowTitle() : FromGb(title);
  QMessageBox box(QMessageBox::NoIcon, caption, FromGb(text), QMessageBox::Ok, this);
  box.exec();
}

void MainWindow::SetClipboardText(std::string_view text) { QGuiApplication::clipboard()->setText(FromGb(text)); }

// The comparison of the engines in a dialog of its own: one row per Mode, the differing values red.
void MainWindow::ShowComparison(const std::vector<app::ComparisonRow>& rows) {
  auto* dialog = new QDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("四库对比"));
  auto* table = new QTableWidget(static_cast<int>(rows.size()), 3, dialog);
  table->setHorizontalHeaderLabels({QStringLiteral("库"), QStringLiteral("路径"), QStringLiteral("值")});
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setWordWrap(false);
  for (size_t i = 0; i < rows.size(); ++i) {
    const app::ComparisonRow& row = rows[i];
    const std::string_view caption = app::DialectOf(row.mode).form.caption;
    QString value = FromGb(row.value);
    if (row.cut) value += QStringLiteral("……");
    const QString texts[] = {QString::fromUtf8(caption.data(), qsizetype(caption.size())), FromGb(row.path), value};
    for (int column = 0; column < 3; ++column) {
      auto* cell = new QTableWidgetItem(texts[column]);
      cell->setToolTip(texts[column].left(4000));
      if (row.differs) cell->setForeground(Qt::red);
      table->setItem(static_cast<int>(i), column, cell);
    }
  }
  table->horizontalHeader()->setStretchLastSection(true);
  table->resizeColumnsToContents();
  auto* layout = new QVBoxLayout(dialog);
  auto* note = new QLabel(QStringLiteral("红色：与多数库取到的值不同"), dialog);
  layout->addWidget(table);
  layout->addWidget(note);
  dialog->resize(760, 220);
  dialog->open();
}

void MainWindow::DispatchPendingEvents() { QCoreApplication::processEvents(); }

// The text views hold their text as GB18030: a view of it, made contiguous once.
std::string_view MainWindow::TextView(EditBox box, std::string& buffer) const {
  if (textview::TextView* editor = Editor(box)) return editor->ContiguousText();
  return app::WindowServices::TextView(box, buffer);
}

// Long work reads the source box from its own thread through the view taken before it began.
std::string MainWindow::TextForKeeps(EditBox box, const platform::ProgressStep& step) {
  if (working_ && box == EditBox::Source) return app::CopyForKeeps(workSource_, step);
  return app::WindowServices::TextForKeeps(box, step);
}

// The view taken before the work began: held input keeps the box unchanged while it runs.
std::optional<std::string_view> MainWindow::SourceForWork() const {
  if (working_) return workSource_;
  return std::nullopt;
}

bool MainWindow::RunWork(std::function<void(app::LongWork&)> work) {
  if (working_) return workRunner_->Run(std::move(work));
  workSource_ = source_->ContiguousText();
  working_ = true;
  // The work's exception (see WorkRunner::Run) passes on to the command, the view taken with it.
  struct EndOfWork {
    MainWindow* window;
    ~EndOfWork() {
      window->working_ = false;
      window->workSource_ = {};
    }
  } endOfWork{this};
  return workRunner_->Run(std::move(work));
}

void MainWindow::DisposeLater(std::shared_ptr<const void> garbage) {
  if (!garbage) return;
  std::thread([garbage = std::move(garbage)]() mutable { garbage.reset(); }).detach();
}

// Its pages go back a piece at a time first, so that the window's thread never waits long for the
// memory map (platform::ReleasePagesInPieces).
void MainWindow::DisposeTextLater(std::string text) {
  std::thread([text = std::move(text)]() mutable {
    platform::ReleasePagesInPieces(text.data(), text.size());
    std::string().swap(text);
  }).detach();
}

}  // namespace qoxa::qt
