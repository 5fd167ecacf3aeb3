// The window's keys, tooltips, message titles, the status line's size and the layout's
// stability, through the real window on the offscreen platform.
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "WindowFixture.h"
#include "app/qt/MainWindow.h"
#include "app/qt/StatusLine.h"
#include "platform/CodePage.h"
#include "textview/TextView.h"

using qoxa::app::EditBox;
using qoxa::app::StatusPart;
using qoxa::platform::Gb18030ToUtf8;
using qoxa::platform::Utf8ToGb18030;

class WindowKeysTest : public qoxa::qt::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() { OpenWindow(true); }
  void cleanup() { CloseWindow(); }

  void undoAndRedoHaveKeysOfTheirOwn();
  void buttonKeysClickTheButtonsAndShowInTheirTooltips_data();
  void buttonKeysClickTheButtonsAndShowInTheirTooltips();
  void radioTooltipsNameTheirLibraries();
  void messageWithoutTitleIsTitledAsTheWindow();
  void statusShowsTheFileSizeThenTheTypedSize();
  void sameSizeGivesTheSameLayoutAfterARestart();

 private:
  QString Source() const { return QString::fromStdString(Gb18030ToUtf8(window_->Text(EditBox::Source))); }
  qoxa::textview::TextView* SourceBox() const { return Control<qoxa::textview::TextView>("JSON_源文本"); }
  // Runs `action`, closing the message box it shows; answers the box's title.
  template <typename Action>
  QString MessageTitle(Action action) {
    QString title;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        title = box->windowTitle();
        box->accept();
      }
    });
    closer.start(10);
    action();
    return title;
  }
};

// Ctrl+Z stays the select-all toggle; Ctrl+Shift+Z (or Alt+Backspace) undoes, Ctrl+Y redoes, and
// the context menu shows those keys.
void WindowKeysTest::undoAndRedoHaveKeysOfTheirOwn() {
  qoxa::textview::TextView* source = SourceBox();
  source->setFocus();
  QTest::keyClicks(source, "ab");
  QCOMPARE(Source(), QStringLiteral("ab"));
  QTest::keyClick(source, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Source(), QStringLiteral("ab"));
  QVERIFY(source->HasSelection());
  QTest::keyClick(source, Qt::Key_Z, Qt::ControlModifier);  // the toggle's second press
  QVERIFY(!source->HasSelection());

  QTest::keyClick(source, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(Source(), QString());
  QTest::keyClick(source, Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(Source(), QStringLiteral("ab"));
  QTest::keyClick(source, Qt::Key_Backspace, Qt::AltModifier);
  QCOMPARE(Source(), QString());
  QTest::keyClick(source, Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(Source(), QStringLiteral("ab"));

  std::unique_ptr<QMenu> menu(source->CreateContextMenu(nullptr));
  QStringList shown;
  for (const QAction* action : menu->actions()) {
    if (!action->isSeparator()) shown << action->text() + " " + action->shortcut().toString();
  }
  QCOMPARE(shown.at(0), QStringLiteral("撤销(&U) Ctrl+Shift+Z"));
  QCOMPARE(shown.at(1), QStringLiteral("重做(&R) Ctrl+Y"));
}

void WindowKeysTest::buttonKeysClickTheButtonsAndShowInTheirTooltips_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QKeySequence>("keys");
  QTest::addColumn<QString>("sourceAfter");  // the source box after the key, from "[1, 2]"
  QTest::newRow("导入树") << "JSON解析_按钮_解析" << QKeySequence(Qt::Key_F5) << "[1, 2]";
  QTest::newRow("格式化") << "JSON解析_按钮_格式化" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)
                          << "[\r\n    1,\r\n    2\r\n]";
  QTest::newRow("还原化") << "还原化" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C) << "[1,2]";
  QTest::newRow("生成代码") << "JSON生成代码" << QKeySequence(Qt::CTRL | Qt::Key_G) << "[1, 2]";
}

// The key works wherever the focus is in the window, the source box included.
void WindowKeysTest::buttonKeysClickTheButtonsAndShowInTheirTooltips() {
  QFETCH(QString, button);
  QFETCH(QKeySequence, keys);
  QFETCH(QString, sourceAfter);
  auto* pushButton = Control<QPushButton>(button.toUtf8().constData());
  QVERIFY(pushButton->toolTip().endsWith(" (" + keys.toString(QKeySequence::NativeText) + ")"));

  int clicks = 0;
  connect(pushButton, &QPushButton::clicked, this, [&] { ++clicks; });
  window_->SetText(EditBox::Source, "[1, 2]");
  SourceBox()->setFocus();
  const QString title = MessageTitle([&] { QTest::keySequence(SourceBox(), keys); });
  QCOMPARE(clicks, 1);
  QCOMPARE(Source(), sourceAfter);
  if (button == QStringLiteral("JSON解析_按钮_解析")) QVERIFY(window_->TreeItemCount() > 0);
  if (button == QStringLiteral("JSON生成代码")) QCOMPARE(title, window_->windowTitle());
}

void WindowKeysTest::radioTooltipsNameTheirLibraries() {
  const struct {
    const char* radio;
    const char* library;
  } radios[] = {{"精易", "精易模块"}, {"zyjson", "zyjson 模块"}, {"彗星", "彗星JSON"}, {"E2EE", "E2EE 支持库"}};
  for (const auto& r : radios) {
    const QString tip = Control<QRadioButton>(r.radio)->toolTip();
    QVERIFY2(tip.startsWith(QString::fromUtf8(r.library)), qPrintable(tip));
  }
}

// A message the commands give without a title of its own (code generation's) carries the
// window's title, not the program's name; messages with their own title keep it.
void WindowKeysTest::messageWithoutTitleIsTitledAsTheWindow() {
  QCOMPARE(MessageTitle([&] { window_->ShowMessage("x", {}); }), QStringLiteral("QOXA-JSON解析工具 V1.0"));
  QCOMPARE(MessageTitle([&] { window_->ShowMessage("x", "json"); }), QStringLiteral("json"));
}

// A UTF-8 file of 2 + 3 × 300 bytes: its size, not the 602 bytes the box holds in GB18030; then
// typing shows the text's UTF-8 size.
void WindowKeysTest::statusShowsTheFileSizeThenTheTypedSize() {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("中文.json"));
  QFile out(file);
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.write(("\"" + QString(300, QChar(0x4E2D)) + "\"").toUtf8());
  out.close();
  window_->OpenFile(file);
  QCOMPARE(window_->TextLength(EditBox::Source), size_t{602});
  QCOMPARE(window_->Status().Part(StatusPart::Source), QStringLiteral("902 字节，1 行"));
  SourceBox()->setFocus();
  QTest::keyClick(SourceBox(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(SourceBox(), " ");
  QCOMPARE(window_->Status().Part(StatusPart::Source), QStringLiteral("903 字节，1 行"));
  QTest::keyClick(SourceBox(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(SourceBox(), "12");
  QCOMPARE(window_->Status().Part(StatusPart::Source), QStringLiteral("2 字节，1 行"));
}

// The window closed at a size and opened again comes back at that size with every control where
// it was, and its minimum size stays what it was at the start after a resize.
void WindowKeysTest::sameSizeGivesTheSameLayoutAfterARestart() {
  QTemporaryDir folder;
  QSettings settings(folder.filePath(QStringLiteral("layout.conf")), QSettings::IniFormat);
  const auto layout = [&] {
    QStringList places;
    for (QWidget* control : window_->findChildren<QWidget*>()) {
      if (control->objectName().isEmpty() || control->parentWidget() != window_.get()) continue;
      const QRect r = control->geometry();
      places << QStringLiteral("%1 %2,%3 %4x%5")
                    .arg(control->objectName())
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height());
    }
    places.sort();
    return places.join('\n');
  };
  window_->UseSettings(&settings);
  const QSize minimum = window_->minimumSize();
  window_->resize(window_->size() + QSize(37, 53));
  QTRY_COMPARE(window_->size().height(), minimum.height() + 53);
  QCOMPARE(window_->minimumSize(), minimum);
  const QSize size = window_->size();
  const QString before = layout();
  window_->close();

  CloseWindow();
  window_ = std::make_unique<qoxa::qt::MainWindow>();  // as the program starts it
  window_->UseSettings(&settings);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  QTRY_COMPARE(window_->size(), size);
  QCOMPARE(window_->minimumSize(), minimum);
  QCOMPARE(layout(), before);
}

QTEST_MAIN(WindowKeysTest)
#include "WindowKeysTest.moc"
