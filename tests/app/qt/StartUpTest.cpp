// The program's start and the window's shell on the offscreen platform: a file given as the
// argument, Ctrl+O, what is kept between runs, and Qt's own texts in Chinese.
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QRadioButton>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <fstream>
#include <memory>

#include "app/qt/MainWindow.h"
#include "app/qt/StartUp.h"
#include "app/qt/StatusLine.h"
#include "platform/CodePage.h"

using qoxa::app::EditBox;
using qoxa::platform::Utf8ToGb18030;

namespace {

void WriteFile(const QString& name, std::string_view bytes) {
  std::ofstream(QFile::encodeName(name).toStdString(), std::ios::binary) << bytes;
}

// Answers the next modal file dialog with `file` (or cancels it when `file` is empty) and
// tells which folder it showed.
void AnswerFileDialog(QObject* context, const QString& file, QString& shownFolder) {
  auto* timer = new QTimer(context);
  QObject::connect(timer, &QTimer::timeout, context, [timer, file, &shownFolder] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    timer->stop();
    timer->deleteLater();
    shownFolder = dialog->directory().absolutePath();
    if (file.isEmpty()) {
      dialog->reject();
    } else {
      dialog->selectFile(file);
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, public through QDialog
    }
  });
  timer->start(10);
}

}  // namespace

class StartUpTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(folder_.isValid()); }

  void argumentsAskForAFileOrForAnEnd_data();
  void argumentsAskForAFileOrForAnEnd();
  void fileArgumentLoadsAsADroppedFile();
  void ctrlOOpensFromTheLastFolder();
  void placeAndSizeKeptButModeStartsAtJy();
  void qtStandardTextsInChinese();

 private:
  QTemporaryDir folder_;
};

void StartUpTest::argumentsAskForAFileOrForAnEnd_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("file");
  QTest::addColumn<bool>("endNow");
  QTest::addColumn<int>("exitCode");
  QTest::newRow("none") << QStringList{"qoxa-json"} << QString() << false << 0;
  QTest::newRow("one file") << QStringList{"qoxa-json", "a.json"} << "a.json" << false << 0;
  QTest::newRow("two files: the first") << QStringList{"qoxa-json", "甲.json", "b.json"} << "甲.json" << false << 0;
  QTest::newRow("--version") << QStringList{"qoxa-json", "--version"} << QString() << true << 0;
  QTest::newRow("unknown option") << QStringList{"qoxa-json", "--bogus"} << QString() << true << 2;
}

void StartUpTest::argumentsAskForAFileOrForAnEnd() {
  QFETCH(QStringList, arguments);
  const qoxa::qt::StartRequest request = qoxa::qt::ReadArguments(arguments);
  QTEST(request.file, "file");
  QTEST(request.endNow, "endNow");
  QTEST(request.exitCode, "exitCode");
}

// UTF-8 with a byte-order mark and an escape: decoded to the box's text, and the escape decoded
// by the text-changed handling, exactly as after a drop.
void StartUpTest::fileArgumentLoadsAsADroppedFile() {
  const QString file = folder_.filePath(QStringLiteral("数据.json"));
  WriteFile(file, "\xEF\xBB\xBF{\"名\":\"\\u4e2d\"}");
  const auto window = qoxa::qt::OpenMainWindow(qoxa::qt::ReadArguments({"qoxa-json", file}), nullptr);
  QVERIFY(window->isVisible());
  QTRY_COMPARE(window->Text(EditBox::Source), Utf8ToGb18030("{\"名\":\"中\"}"));

  QCOMPARE(window->Status().Part(qoxa::app::StatusPart::Source), QStringLiteral("19 字节，1 行"));

  // A file that cannot be read empties the box, as a dropped one does; the status line says why.
  window->OpenFile(folder_.filePath(QStringLiteral("缺少.json")));
  QCOMPARE(window->Text(EditBox::Source), std::string());
  QCOMPARE(window->Status().Part(qoxa::app::StatusPart::Notice),
           QStringLiteral("无法读取文件：") + folder_.filePath(QStringLiteral("缺少.json")));
}

void StartUpTest::ctrlOOpensFromTheLastFolder() {
  QSettings settings(folder_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  const QString sub = folder_.filePath(QStringLiteral("子目录"));
  QVERIFY(QDir().mkpath(sub));
  const QString file = sub + QStringLiteral("/a.json");
  WriteFile(file, "[1]");
  settings.setValue(QStringLiteral("files/lastFolder"), folder_.path());

  const auto window = qoxa::qt::OpenMainWindow({}, &settings);
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  QString shown;
  AnswerFileDialog(this, file, shown);
  QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(shown, folder_.path());
  QCOMPARE(window->Text(EditBox::Source), std::string("[1]"));

  // The next dialog starts where that file was; cancelling it changes nothing.
  AnswerFileDialog(this, {}, shown);
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(shown, sub);
  QCOMPARE(window->Text(EditBox::Source), std::string("[1]"));
}

void StartUpTest::placeAndSizeKeptButModeStartsAtJy() {
  QSettings settings(folder_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  const QRect placed(120, 80, 900, 700);
  int pathWidth = 0;
  {
    const auto window = qoxa::qt::OpenMainWindow({}, &settings);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->setGeometry(placed);
    QTRY_COMPARE(window->geometry(), placed);
    pathWidth = window->findChild<QWidget*>(QStringLiteral("json语法编辑框"))->width();
    window->findChild<QRadioButton*>(QStringLiteral("zyjson"))->setChecked(true);
    window->close();
  }
  const auto window = qoxa::qt::OpenMainWindow({}, &settings);
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  QTRY_COMPARE(window->geometry(), placed);
  QVERIFY(window->IsChecked(qoxa::app::RadioButton::Jy));
  // The controls follow the larger size as they did after the resize (the base size they grow
  // from is the initial size less the frame, on this platform 825 or a few pixels less).
  QCOMPARE(window->findChild<QWidget*>(QStringLiteral("json语法编辑框"))->width(), pathWidth);
  QVERIFY(pathWidth >= 810 + 900 - 825);
}

void StartUpTest::qtStandardTextsInChinese() {
  if (!qoxa::qt::InstallQtChineseTranslations(*QCoreApplication::instance()))
    QSKIP("Qt's Chinese translations are not installed (Debian: qt6-translations-l10n)");
  QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
  // A type name the file dialog shows that Qt's translations lack.
  QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("文件夹"));
  // The standard context menu of the window's one-line boxes.
  const auto window = qoxa::qt::OpenMainWindow({}, nullptr);
  auto* find = window->findChild<QLineEdit*>(QStringLiteral("JSON_编辑框_查找"));
  std::unique_ptr<QMenu> menu(find->createStandardContextMenu());
  QStringList texts;
  for (const QAction* action : menu->actions()) texts << action->text();
  QVERIFY2(texts.join(' ').contains(QStringLiteral("复制(&C)")), qPrintable(texts.join(' ')));

  // The locale of dialogs is Chinese whatever the environment said; LC_ALL would have overridden
  // the categories set, so it becomes the fallback instead.
  qputenv("LC_ALL", "C.UTF-8");
  qoxa::qt::UseChineseLocale();
  QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
  QCOMPARE(qgetenv("LANGUAGE"), QByteArray("zh_CN"));
  QCOMPARE(qgetenv("LC_TIME"), QByteArray("zh_CN.UTF-8"));
  QVERIFY(qgetenv("LC_ALL").isEmpty());
  QCOMPARE(qgetenv("LANG"), QByteArray("C.UTF-8"));

  // The file dialog opens wide enough for its columns, named in Chinese.
  QStringList headers;
  QStringList cutOff;
  QTimer timer;
  connect(&timer, &QTimer::timeout, this, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    timer.stop();
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QHeaderView* header = list->header();
    for (int column = 0; column < header->count(); ++column) {
      const QString name = list->model()->headerData(column, Qt::Horizontal).toString();
      headers << name;
      if (header->sectionSize(column) < list->fontMetrics().horizontalAdvance(name)) cutOff << name;
    }
    if (dialog->width() < 860) cutOff << QStringLiteral("width %1").arg(dialog->width());
    if (auto* places = dialog->findChild<QSplitter*>(QStringLiteral("splitter")); places->sizes().value(0) < 160)
      cutOff << QStringLiteral("places %1").arg(places->sizes().value(0));
    dialog->reject();
  });
  timer.start(10);
  window->ShowOpenFileDialog();
  QCOMPARE(headers.join(' '), QStringLiteral("名称 体积 类型 修改日期"));
  QVERIFY2(cutOff.isEmpty(), qPrintable(cutOff.join(' ')));
}

QTEST_MAIN(StartUpTest)
#include "StartUpTest.moc"
