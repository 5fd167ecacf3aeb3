// The real window on the offscreen platform: its controls, layout, text exchange and event wiring.
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <fstream>
#include <memory>

#include "WindowFixture.h"
#include "app/qt/ItemTreeView.h"
#include "app/qt/MainWindow.h"
#include "app/qt/TreeModel.h"
#include "platform/CodePage.h"
#include "textview/TextView.h"

using qoxa::app::EditBox;
using qoxa::app::PushButton;
using qoxa::app::RadioButton;
using qoxa::platform::Utf8ToGb18030;

namespace {

// Returns the text a control shows, by its kind: a group box's title, a button's label, a line
// edit's text, or a TextView's GB18030 text as UTF-8; any other kind, such as the tree view, gives
// an empty string, which the layout table expects.
QString ControlText(const QWidget* control) {
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* line = qobject_cast<const QLineEdit*>(control)) return line->text();
  if (auto* editor = qobject_cast<const qoxa::textview::TextView*>(control))
    return QString::fromStdString(qoxa::platform::Gb18030ToUtf8(editor->Text()));
  return {};
}

// The pixel size the control really draws with.
int DrawnPixelSize(const QWidget* control) { return QFontInfo(control->font()).pixelSize(); }

}  // namespace

// Checks the main window's controls, layout, text exchange and event wiring, one test function at
// a time, each on a fresh window that the fixture opens and destroys.
class WindowTest : public qoxa::qt::testing::WindowFixture {
  Q_OBJECT

 private slots:
  // Opens the window without waiting for focus, so tests that send keys or move focus activate it
  // themselves first.
  void init() { OpenWindow(); }
  void cleanup() { CloseWindow(); }

  void controlsAtInitialSize_data();
  void controlsAtInitialSize();
  void windowAndModeGroup();
  void growingWindowKeepsButtonsBesideBoxes();
  void editorsKeepTextsByteForByte();
  void sourceBoxKeysAndDroppedFiles();
  void importClickFillsTreeAndSelectionRunsNodeSelection();
  void enterInThePathBoxReadsTheTypedPath();
  void messagesAreOwnedByTheWindow();
  void treeMapsPositionsAtAnyDepth();
  void typingKeepsTheCaretWhereDecodingChangesNothing();
  void typedEscapeIsDecodedWithTheCaretAfterIt();
  void newResultShowsFromItsFirstCharacter();
  void everyControlStaysVisibleAtTheMinimumSize();

 private:
};

// Each row is tagged with the control's object name; controlsAtInitialSize reads the tag back to
// find the control, so a tag must match an object name exactly.
void WindowTest::controlsAtInitialSize_data() {
  QTest::addColumn<QString>("container");
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("pixelSize");  // -1: the application's default font

  struct Row {
    const char* name;
    const char* container;
    const char* kind;
    QRect geometry;
    const char* text;
    int pixelSize;
  };
  const Row rows[] = {
      {"分组框11", "", "QGroupBox", {4, 2, 412, 414}, "json列表", 12},
      {"解析结果树形框", "分组框11", "qoxa::qt::ItemTreeView", {8, 20, 396, 386}, "", 14},
      {"分组框10", "", "QGroupBox", {420, 2, 394, 358}, "json数据", 12},
      {"JSON_源文本", "分组框10", "qoxa::textview::TextView", {8, 20, 378, 330}, "", 14},
      {"精易", "", "QRadioButton", {426, 363, 40, 24}, "jy", 12},
      {"zyjson", "", "QRadioButton", {474, 363, 46, 24}, "zy", 12},
      {"彗星", "", "QRadioButton", {523, 363, 47, 24}, "hx", 12},
      {"E2EE", "", "QRadioButton", {569, 363, 48, 24}, "E2EE", 12},
      {"JSON_编辑框_查找", "", "QLineEdit", {624, 364, 112, 21}, "", -1},
      {"寻找json文本", "", "QPushButton", {744, 361, 69, 25}, "寻找文本", 12},
      {"JSON解析_按钮_解析", "", "QPushButton", {419, 391, 50, 25}, "导入树", 12},
      {"JSON解析_按钮_格式化", "", "QPushButton", {482, 391, 50, 25}, "格式化", 12},
      {"还原化", "", "QPushButton", {545, 391, 50, 25}, "还原化", 12},
      {"JSON解析_按钮_清空", "", "QPushButton", {651, 391, 64, 25}, "清空文本", 12},
      {"JSON生成代码", "", "QPushButton", {744, 391, 68, 25}, "生成代码", 12},
      {"json语法编辑框", "", "QLineEdit", {4, 421, 810, 21}, "", 14},
      {"json_结果编辑框", "", "qoxa::textview::TextView", {4, 448, 810, 135}, "", 14},
  };
  for (const Row& row : rows) {
    QTest::newRow(row.name) << QString::fromUtf8(row.container) << QString::fromUtf8(row.kind) << row.geometry
                            << QString::fromUtf8(row.text) << row.pixelSize;
  }
}

void WindowTest::controlsAtInitialSize() {
  QFETCH(QString, container);
  QFETCH(QString, kind);
  QFETCH(QRect, geometry);
  QFETCH(QString, text);
  QFETCH(int, pixelSize);

  // The data tag is the object name; the lookup searches every descendant, so controls inside the
  // group boxes are found too.
  const QString name = QString::fromUtf8(QTest::currentDataTag());
  auto* control = window_->findChild<QWidget*>(name);
  QVERIFY2(control != nullptr, qPrintable(name));
  QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
  // An empty container means the control is a direct child of the window; otherwise its parent
  // must be the named group box.
  QCOMPARE(control->parentWidget(), container.isEmpty() ? window_.get() : window_->findChild<QWidget*>(container));
  QCOMPARE(control->geometry(), geometry);
  QCOMPARE(ControlText(control), text);
  QVERIFY(control->isVisible());
  // A size of -1 marks a control left on the application's default font for its class, so its
  // whole font is compared rather than a pixel size and family.
  if (pixelSize < 0) {
    QCOMPARE(control->font(), QApplication::font(control));
  } else {
    QCOMPARE(DrawnPixelSize(control), pixelSize);
    QCOMPARE(control->font().families().value(0), QStringLiteral("Microsoft YaHei"));
  }
}

void WindowTest::windowAndModeGroup() {
  QCOMPARE(window_->windowTitle(), QStringLiteral("QOXA-JSON解析工具 V1.0"));
  QVERIFY(!window_->windowIcon().isNull());
  // The outer size includes the frame; the initial client size is the smallest one.
  QTRY_COMPARE(window_->frameGeometry(), QRect(50, 50, 825, 619));
  // The window starts at its smallest allowed size, so it can only grow from the layout in the
  // table.
  QCOMPARE(window_->minimumSize(), window_->size());
  const QObject* dropReceiver = window_->findChild<QObject*>(QStringLiteral("拖放对象1"));
  QVERIFY(dropReceiver != nullptr);
  // The drop receiver hangs under 分组框10, the group that holds the source box.
  QCOMPARE(dropReceiver->parent(), Control<QObject>("分组框10"));

  auto* path = Control<QLineEdit>("json语法编辑框");
  // The path box draws its text in pure red.
  QCOMPARE(path->palette().color(QPalette::Text), QColor(255, 0, 0));

  // One exclusive group, 精易 checked at start; unchecking by program leaves none checked.
  auto* jy = Control<QRadioButton>("精易");
  auto* hx = Control<QRadioButton>("彗星");
  QVERIFY(jy->isChecked());
  QVERIFY(window_->IsChecked(RadioButton::Jy));
  window_->SetChecked(RadioButton::Hx, true);
  QVERIFY(hx->isChecked() && !jy->isChecked());
  window_->SetChecked(RadioButton::Hx, false);
  for (RadioButton radio : {RadioButton::Jy, RadioButton::Zy, RadioButton::Hx, RadioButton::E2ee}) {
    QVERIFY(!window_->IsChecked(radio));
  }
  // After every radio has been unchecked, checking two in a row still leaves only the last one
  // checked.
  window_->SetChecked(RadioButton::E2ee, true);
  window_->SetChecked(RadioButton::Jy, true);
  QVERIFY(jy->isChecked() && !window_->IsChecked(RadioButton::E2ee));

  // The clear command through its button empties the boxes and brings the group back to 精易.
  window_->SetChecked(RadioButton::Zy, true);
  window_->SetText(EditBox::Find, "x");
  window_->SetText(EditBox::Source, "[1]");
  // A real mouse click runs the clear command through the button's signal, as a user would.
  QTest::mouseClick(Control<QPushButton>("JSON解析_按钮_清空"), Qt::LeftButton);
  QVERIFY(jy->isChecked());
  QCOMPARE(window_->Text(EditBox::Source), std::string());
  QCOMPARE(window_->Text(EditBox::Find), std::string());
}

// With 100 more width and 90 more height, the left group grows by half the width (412 + 50 = 462)
// and by two thirds of the height (414 + 60 = 474), while the result box takes the other third
// (135 + 30 = 165).
void WindowTest::growingWindowKeepsButtonsBesideBoxes() {
  const QSize initial = window_->size();
  window_->resize(initial + QSize(100, 90));
  // QTRY_COMPARE polls the event loop until the resize is applied, since the window may take it
  // only after events are processed.
  QTRY_COMPARE(window_->size(), initial + QSize(100, 90));
  // Width: half to each side; height: two thirds to the group boxes, one third to the result box.
  const std::pair<const char*, QRect> expected[] = {
      {"分组框11", {4, 2, 462, 474}},
      {"解析结果树形框", {8, 20, 446, 446}},
      {"分组框10", {470, 2, 444, 418}},
      {"JSON_源文本", {8, 20, 428, 390}},
      {"精易", {476, 423, 40, 24}},
      {"E2EE", {619, 423, 48, 24}},
      {"JSON_编辑框_查找", {674, 424, 162, 21}},
      {"寻找json文本", {844, 421, 69, 25}},
      {"JSON解析_按钮_解析", {469, 451, 50, 25}},
      {"JSON解析_按钮_清空", {751, 451, 64, 25}},
      {"JSON生成代码", {844, 451, 68, 25}},
      {"json语法编辑框", {4, 481, 910, 21}},
      {"json_结果编辑框", {4, 508, 910, 165}},
  };
  // Only some controls are listed; the rest of the row of radios and buttons follows the same
  // shift of 50 to the right and 60 down.
  for (const auto& [name, geometry] : expected) {
    auto* control = Control<QWidget>(name);
    QVERIFY2(control != nullptr, name);
    QCOMPARE(control->geometry(), geometry);
  }
  // Back to the initial size: back to the table.
  window_->resize(initial);
  // Shrinking back must restore the exact initial geometry, which shows the layout depends on the
  // size alone and not on the sizes it passed through.
  QTRY_COMPARE(Control<QWidget>("JSON生成代码")->geometry(), QRect(744, 391, 68, 25));
  QCOMPARE(Control<QWidget>("json_结果编辑框")->geometry(), QRect(4, 448, 810, 135));
}

void WindowTest::editorsKeepTextsByteForByte() {
  // Line ends of every kind, GB18030 two- and four-byte characters, and an escape that the
  // source box's change handler would decode if a write by program ran it.
  const std::string multiLine = Utf8ToGb18030("{\"a\":\"中文\\u4e2d\"}\r\nx\ry\n\t😀𠀀 ’%E4\r\n");
  for (EditBox box : {EditBox::Source, EditBox::Result}) {
    window_->SetText(box, multiLine);
    // Lets any handler queued by the write run before the read-back, so a decoded escape or
    // altered line end would show up as a mismatch.
    QCoreApplication::processEvents();
    QCOMPARE(window_->Text(box), multiLine);
  }
  const std::string oneLine = Utf8ToGb18030("['数据'].a[0] 😀");
  for (EditBox box : {EditBox::Path, EditBox::Find}) {
    window_->SetText(box, oneLine);
    QCOMPARE(window_->Text(box), oneLine);
  }
  // Writing an empty text must give back an empty string, not a leftover of the earlier text.
  window_->SetText(EditBox::Source, "");
  QCOMPARE(window_->Text(EditBox::Source), std::string());

  // A caption goes in as GB18030, shows on the button as Unicode and reads back as the same
  // GB18030 bytes.
  window_->SetCaption(PushButton::Import, Utf8ToGb18030("请稍后"));
  QCOMPARE(Control<QPushButton>("JSON解析_按钮_解析")->text(), QStringLiteral("请稍后"));
  QCOMPARE(window_->Caption(PushButton::Import), Utf8ToGb18030("请稍后"));
}

void WindowTest::sourceBoxKeysAndDroppedFiles() {
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  auto* source = Control<qoxa::textview::TextView>("JSON_源文本");
  source->setFocus();
  // The revision is a counter; only whether it changes is checked, never its value.
  const uint64_t before = window_->TextRevision(EditBox::Source);
  QTest::keyClicks(source, "[12]");
  QCOMPARE(window_->Text(EditBox::Source), std::string("[12]"));
  // Typing raises the text revision (which lets commands skip rereading an unchanged text).
  const uint64_t typed = window_->TextRevision(EditBox::Source);
  QVERIFY(typed != before);

  // Ctrl+Z toggles select-all and never undoes the typing; the box keeps the keyboard focus
  // throughout, so the third press selects all again.
  for (int press = 1; press <= 3; ++press) {
    QTest::keyClick(source, Qt::Key_Z, Qt::ControlModifier);
    // Odd presses select all and even presses clear the selection; with "[12]" a full selection
    // spans 4 bytes.
    const bool all = press % 2 == 1;
    QCOMPARE(source->HasSelection(), all);
    if (all) QCOMPARE(source->SelectionEnd() - source->SelectionStart(), size_t{4});
    QVERIFY(source->hasFocus());
  }
  QCOMPARE(window_->Text(EditBox::Source), std::string("[12]"));
  QCOMPARE(window_->TextRevision(EditBox::Source), typed);  // selecting is no change

  // Dropping two files loads the first one.
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString first = folder.filePath(QStringLiteral("第一.json"));
  const QString second = folder.filePath(QStringLiteral("second.json"));
  // The files are written as raw bytes through the local 8-bit form of the path, so the Chinese
  // file name reaches the file system as the window will see it.
  std::ofstream(QFile::encodeName(first).toStdString(), std::ios::binary) << "{\"dropped\":1}";
  std::ofstream(QFile::encodeName(second).toStdString(), std::ios::binary) << "[2]";
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
  const QPointF point(20, 20);
  // The drag-enter is sent and checked first, because in a real drag a widget that refuses it
  // never receives the drop.
  QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(source->viewport(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(source->viewport(), &drop);
  QVERIFY(drop.isAccepted());
  // Only the first of the two dropped files is loaded; the second is ignored.
  QCOMPARE(window_->Text(EditBox::Source), std::string("{\"dropped\":1}"));
  QVERIFY(window_->TextRevision(EditBox::Source) != typed);
}

// Enter in the path box selects the item the typed path names and keeps the typed text; a path
// that stops says where in the status line.
void WindowTest::enterInThePathBoxReadsTheTypedPath() {
  // Tree positions for this text: 0 the array, 1 and 2 its first two items, 3 the object and 4 its
  // "key" member.
  window_->SetText(EditBox::Source, "[1,\"a\",{\"key\":null}]");
  QTest::mouseClick(Control<QPushButton>("JSON解析_按钮_解析"), Qt::LeftButton);
  auto* path = Control<QLineEdit>("json语法编辑框");
  path->setText(QStringLiteral("[2].key"));
  QTest::keyClick(path, Qt::Key_Return);
  // The path selects position 4, and the result box then shows that member's value.
  QCOMPARE(window_->CurrentItem(), 4);
  QCOMPARE(path->text(), QStringLiteral("[2].key"));
  QCOMPARE(window_->Text(EditBox::Result), std::string("null"));
  path->setText(QStringLiteral("[2].kye"));
  QTest::keyClick(path, Qt::Key_Return);
  // "[2].kye" resolves as far as the object at position 3, which becomes current while the box
  // keeps the mistyped text.
  QCOMPARE(window_->CurrentItem(), 3);
  QCOMPARE(path->text(), QStringLiteral("[2].kye"));
}

void WindowTest::importClickFillsTreeAndSelectionRunsNodeSelection() {
  window_->SetText(EditBox::Source, "[1,\"a\",{\"k\":null}]");
  window_->SetText(EditBox::Find, "stale");
  QTest::mouseClick(Control<QPushButton>("JSON解析_按钮_解析"), Qt::LeftButton);

  // One array, its three items and the object's single member make 5 items.
  QCOMPARE(window_->TreeItemCount(), 5);
  QCOMPARE(window_->TreeLabel(2), Utf8ToGb18030("[1] “a”"));
  // A position past the last item gives an empty label rather than failing.
  QCOMPARE(window_->TreeLabel(5), std::string());
  QVERIFY(window_->IsExpanded(0));
  QVERIFY(!window_->IsExpanded(3));
  // -1 means no item is current; an import alone selects nothing.
  QCOMPARE(window_->CurrentItem(), -1);
  // Focus alone picks no item (node selection runs only for an item someone chose).
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  window_->FocusTree();
  QTRY_VERIFY(Control<qoxa::qt::ItemTreeView>("解析结果树形框")->hasFocus());
  QCOMPARE(window_->CurrentItem(), -1);
  // The "stale" find text set before the import is gone, and no focus event has put anything back.
  QCOMPARE(window_->Text(EditBox::Find), std::string());
  // After the import the button shows its own caption again and is enabled.
  QCOMPARE(window_->Caption(PushButton::Import), Utf8ToGb18030("导入树"));
  QVERIFY(window_->IsEnabled(PushButton::Import));

  // What the view shows: one root with three children, labels in Unicode.
  auto* tree = Control<qoxa::qt::ItemTreeView>("解析结果树形框");
  const QAbstractItemModel* model = tree->model();
  QCOMPARE(model->rowCount(), 1);
  const QModelIndex root = model->index(0, 0);
  // Position 2 of the window's numbering is row 1 under the root in the model, so window positions
  // and model rows differ by the root.
  QCOMPARE(root.data().toString(), QStringLiteral("数组"));
  QCOMPARE(model->rowCount(root), 3);
  QCOMPARE(model->index(1, 0, root).data().toString(), QStringLiteral("[1] “a”"));
  QCOMPARE(model->index(0, 0, model->index(2, 0, root)).data().toString(), QStringLiteral("k: null"));

  // A click on an item makes it current and runs node selection, which shows its path.
  const QModelIndex second = model->index(1, 0, root);
  // The click lands at the centre of the item's drawn rectangle in the viewport, as a user's click
  // would.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(second).center());
  QCOMPARE(window_->CurrentItem(), 2);
  QCOMPARE(window_->Text(EditBox::Path), std::string("[1]"));
  // Setting the current item by program runs it just the same.
  window_->SetCurrentItem(4);
  QCOMPARE(window_->CurrentItem(), 4);
  // Making position 4 current expands its parent, the object at position 3.
  QVERIFY(window_->IsExpanded(3));
  QCOMPARE(window_->Text(EditBox::Path), std::string("[2].k"));
}

void WindowTest::messagesAreOwnedByTheWindow() {
  // An import with an empty source box shows its message box, modal and owned by the window.
  QString title;
  QString text;
  QWidget* owner = nullptr;
  // The import blocks inside the modal box until it is closed, so the timer, polling every 10 ms
  // from within that box's event loop, reads the box and clicks Ok.
  QTimer closer;
  connect(&closer, &QTimer::timeout, this, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      title = box->windowTitle();
      text = box->text();
      owner = box->parentWidget();
      box->button(QMessageBox::Ok)->click();
    }
  });
  closer.start(10);
  QTest::mouseClick(Control<QPushButton>("JSON解析_按钮_解析"), Qt::LeftButton);
  // Stopping the timer keeps it from closing a later box in this test.
  closer.stop();
  QCOMPARE(title, QStringLiteral("json解析"));
  QCOMPARE(text, QStringLiteral("JSON原文本内容为空，请输入数据！"));
  QCOMPARE(owner, window_.get());

  // The clipboard takes GB18030 bytes and holds them as Unicode, the four-byte emoji included.
  window_->SetClipboardText(Utf8ToGb18030("复制 😀"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("复制 😀"));
}

void WindowTest::treeMapsPositionsAtAnyDepth() {
  // [0,[0,[0,...[0,1]...]]] 500 levels deep: each array's items are "[0] 0" and the next array.
  constexpr int kLevels = 500;
  std::string source;
  for (int level = 0; level < kLevels; ++level) source += "[0,";
  source += "1";
  source.append(kLevels, ']');
  window_->SetText(EditBox::Source, source);
  QTest::mouseClick(Control<QPushButton>("JSON解析_按钮_解析"), Qt::LeftButton);
  // Each of the 500 levels adds two items, the "[0] 0" leaf and one more element, and the root
  // adds one: 1 + 2 × 500 = 1001.
  const int count = 1 + 2 * kLevels;
  QCOMPARE(window_->TreeItemCount(), count);

  auto* tree = Control<qoxa::qt::ItemTreeView>("解析结果树形框");
  const auto* model = qobject_cast<const qoxa::qt::TreeModel*>(tree->model());
  QVERIFY(model != nullptr);
  for (int position = 0; position < count; ++position) {
    const QModelIndex index = model->IndexOf(position);
    // Arrays sit at even positions and their children at the next two; for position 3, (3 + 1) / 2
    // − 1 = 1, so its parent is position 2, and positions 1 and 2 both give 0.
    const int parent = position == 0 ? -1 : 2 * ((position + 1) / 2 - 1);
    QCOMPARE(model->PositionOf(index), position);
    QCOMPARE(model->PositionOf(index.parent()), parent);
    // Odd positions are each array's first child (row 0) and even ones its second (row 1); the
    // root is row 0.
    QCOMPARE(index.row(), position == 0 ? 0 : 1 - position % 2);
    // Rebuilding the index from its row and parent must give the same index, so the model's
    // mapping runs both ways at every depth.
    QCOMPARE(model->index(index.row(), 0, index.parent()), index);
    // Every even position but the last is an array with two children; the last, 1000, is the
    // innermost "1" and has none.
    QCOMPARE(model->rowCount(index), position % 2 == 0 && position < count - 1 ? 2 : 0);
  }

  // Making the deepest item current opens every level above it.
  window_->SetCurrentItem(count - 1);
  QCOMPARE(window_->CurrentItem(), count - 1);
  // Position count − 3 (998) is the innermost array, parent of the deepest item, and must have
  // been opened.
  QVERIFY(window_->IsExpanded(count - 3));
  // A valid visual rectangle means the deepest item is laid out in the view, which needs every
  // level above it expanded.
  QVERIFY(tree->visualRect(model->IndexOf(count - 1)).isValid());
  // Clearing empties the tree and leaves no current item.
  window_->ClearTree();
  QCOMPARE(window_->TreeItemCount(), 0);
  QCOMPARE(window_->CurrentItem(), -1);
}

// A text holding "%E" and kept escapes: typing lands where the caret is, the caret moves on
// after each character and the rows on screen stay.
void WindowTest::typingKeepsTheCaretWhereDecodingChangesNothing() {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "{\"url\":\"https://a.cn/?q=%E4%B8%AD\",\"kept\":\"\\u0022\"},\r\n";
  window_->SetText(EditBox::Source, text);
  auto* source = Control<qoxa::textview::TextView>("JSON_源文本");
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  source->setFocus();
  // The caret goes just after a "q=" in the second half of the text, so the view is likely
  // scrolled away from its top.
  const size_t at = text.find("q=", text.size() / 2) + 2;
  source->SetSelection(at, at);
  // The first byte shown on screen, which must not move while typing.
  const size_t top = source->TopOffset();
  QTest::keyClicks(source, "xy");
  // Backslash and U are typed as separate keys, leaving an unfinished escape that must stay as
  // typed.
  QTest::keyClick(source, Qt::Key_Backslash);
  QTest::keyClick(source, Qt::Key_U);
  std::string expected = text;
  expected.insert(at, "xy\\u");
  QCOMPARE(window_->Text(EditBox::Source), expected);
  QCOMPARE(source->CaretOffset(), at + 4);
  QCOMPARE(source->TopOffset(), top);
}

void WindowTest::typedEscapeIsDecodedWithTheCaretAfterIt() {
  window_->SetText(EditBox::Source, "[\"\"]");
  auto* source = Control<qoxa::textview::TextView>("JSON_源文本");
  source->setFocus();
  source->SetSelection(2, 2);
  // The typed escape is decoded once complete: "[\"" is 2 bytes and the decoded character 2 in
  // GB18030, so after "!" the caret is at 2 + 2 + 1 = 5.
  QTest::keyClicks(source, "\\u4e2d!");
  QCOMPARE(window_->Text(EditBox::Source), Utf8ToGb18030("[\"中!\"]"));
  QCOMPARE(source->CaretOffset(), size_t{5});
}

// The result box shows each new value from its start, wherever the last one was scrolled to.
void WindowTest::newResultShowsFromItsFirstCharacter() {
  auto* result = Control<qoxa::textview::TextView>("json_结果编辑框");
  std::string value = "[";
  // About 5000 numbers make the value long enough to scroll, so the check that the top offset is
  // above zero can hold.
  for (int i = 0; i < 5000; ++i) value += std::to_string(i) + ",";
  value += "0]";
  window_->SetText(EditBox::Result, value);
  // Scrolling to the end leaves the view far from the start before the new value arrives.
  result->verticalScrollBar()->setValue(result->verticalScrollBar()->maximum());
  QVERIFY(result->TopOffset() > 0);
  window_->SetText(EditBox::Result, "{\"a\":1}");
  // A new value resets both the scroll position and the caret to its first byte.
  QCOMPARE(result->TopOffset(), size_t{0});
  QCOMPARE(result->CaretOffset(), size_t{0});
}

void WindowTest::everyControlStaysVisibleAtTheMinimumSize() {
  // A size below the minimum is raised to the minimum, which the next check waits for.
  window_->resize(200, 150);
  QTRY_COMPARE(window_->size(), window_->minimumSize());
  for (QWidget* control : window_->findChildren<QWidget*>()) {
    // Only named controls that are visible within the window are checked; hidden and unnamed
    // helper widgets are skipped.
    if (control->objectName().isEmpty() || !control->isVisibleTo(window_.get())) continue;
    // Maps each control's top-left corner into window coordinates, so controls inside group boxes
    // are checked against the window's own rectangle.
    const QRect placed(control->mapTo(window_.get(), QPoint(0, 0)), control->size());
    QVERIFY2(window_->rect().contains(placed), qPrintable(control->objectName()));
  }
}

// QTEST_MAIN creates the application and runs each private slot, calling init before and cleanup
// after each test function.
QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
