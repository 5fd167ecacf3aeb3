// Memory running out in the real window on the offscreen platform: with the process's address
// space limited a little above what it holds, the import (its button, or a Mode's radio button),
// the first selection in zy and in hx, and the format stop with "内存不足，已停止" and what stopped in the
// status line, and the source text, the tree, the current item and the Mode stay as they were.
// With the limit lifted, the same command then runs.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <string>

#include "WindowFixture.h"
#include "app/qt/MainWindow.h"
#include "app/qt/StatusLine.h"
#include "app/qt/TreeFilterControl.h"
#include "platform/CodePage.h"
#include "tests/support/AddressSpaceCap.h"

using qoxa::app::EditBox;
using qoxa::app::PushButton;
using qoxa::app::RadioButton;
using qoxa::app::StatusPart;

namespace {

// Room for the work's thread (its stack) and the copy of the text it takes, not for the parse.
constexpr size_t kHeadroom = size_t{20} << 20;
// The hx parse reads the box's text in place and needs about twice the text: a smaller room.
constexpr size_t kHxHeadroom = size_t{12} << 20;

}  // namespace

class OutOfMemoryTest : public qoxa::qt::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() { OpenWindow(); }
  void cleanup() { CloseWindow(); }

  void stoppedCommandLeavesTheWindowAsItWas_data();
  void stoppedCommandLeavesTheWindowAsItWas();
  void filterWalkStopsWithTheNotice();

 private:
  // Everything a stopped command must leave as it was.
  QString State() const {
    QString state = QString::fromStdString(qoxa::platform::Gb18030ToUtf8(window_->Text(EditBox::Path))) + " | ";
    state += QStringLiteral("items %1 of %2, current %3 | ")
                 .arg(reinterpret_cast<quintptr>(window_->ShownItems().get()))
                 .arg(window_->TreeItemCount())
                 .arg(window_->CurrentItem());
    for (RadioButton radio : {RadioButton::Jy, RadioButton::Zy, RadioButton::Hx, RadioButton::E2ee})
      state += window_->IsChecked(radio) ? "x" : "o";
    state += " | " + QString::fromStdString(qoxa::platform::Gb18030ToUtf8(window_->Caption(PushButton::Import))) +
             (window_->IsEnabled(PushButton::Import) ? " on" : " off");
    return state + QStringLiteral(" | source revision %1").arg(window_->TextRevision(EditBox::Source));
  }
};

void OutOfMemoryTest::stoppedCommandLeavesTheWindowAsItWas_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<QString>("stopped");
  QTest::newRow("zy radio button after an import in jy") << 0 << QStringLiteral("切换模式");
  QTest::newRow("first selection in zy") << 1 << QStringLiteral("取值");
  QTest::newRow("first selection in hx") << 2 << QStringLiteral("取值");
  QTest::newRow("format") << 3 << QStringLiteral("格式化");
  QTest::newRow("import button") << 4 << QStringLiteral("导入树");
}

void OutOfMemoryTest::stoppedCommandLeavesTheWindowAsItWas() {
  QFETCH(int, command);
  QFETCH(QString, stopped);
  // About 7.5 MB: the copy fits the room, no engine's parse does.
  const std::string document = qoxa::qt::testing::SampleDocument(100000);
  window_->SetText(EditBox::Source, document);
  const RadioButton imported = command == 1 ? RadioButton::Zy : command == 2 ? RadioButton::Hx : RadioButton::Jy;
  window_->SetChecked(imported, true);
  QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("JSON解析_按钮_解析")), Qt::LeftButton);
  QVERIFY(window_->TreeItemCount() > 100000);
  const QString before = State();

  {
    qoxa::testing::AddressSpaceCap cap(command == 2 ? kHxHeadroom : kHeadroom);
    if (!cap.Active()) QSKIP("the address-space limit cannot be lowered");
    switch (command) {
      case 0: QTest::mouseClick(window_->findChild<QRadioButton*>(QStringLiteral("zyjson")), Qt::LeftButton); break;
      case 1:
      case 2: window_->SetCurrentItem(5); break;
      case 3:
        QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("JSON解析_按钮_格式化")), Qt::LeftButton);
        break;
      case 4:
        QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("JSON解析_按钮_解析")), Qt::LeftButton);
        break;
    }
  }
  QCOMPARE(window_->Status().Part(StatusPart::Notice), QStringLiteral("内存不足，已停止：") + stopped);
  QCOMPARE(State(), before);
  QVERIFY(window_->Text(EditBox::Source) == document);

  // Without the limit the same command runs.
  switch (command) {
    case 0:
      QTest::mouseClick(window_->findChild<QRadioButton*>(QStringLiteral("zyjson")), Qt::LeftButton);
      QVERIFY(window_->IsChecked(RadioButton::Zy));
      break;
    case 1:
    case 2:
      window_->SetCurrentItem(5);
      QCOMPARE(window_->CurrentItem(), 5);
      QVERIFY(!window_->Text(EditBox::Result).empty());
      break;
    case 3:
      QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("JSON解析_按钮_格式化")), Qt::LeftButton);
      QVERIFY(window_->Text(EditBox::Source) != document);
      break;
    case 4:
      QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("JSON解析_按钮_解析")), Qt::LeftButton);
      break;
  }
  QVERIFY(State() != before);
}

// The filter walks on a thread of its own: memory running out there ends the walk with the same
// notice instead of the program, and the tree shows what it showed; with the limit lifted, the
// filter runs to its end. (Three million matches: the rows readied for them need more than the
// room the thread's heap may still have from the import's thread.)
void OutOfMemoryTest::filterWalkStopsWithTheNotice() {
  std::string source = "[";
  for (int i = 0; i < 3000000; ++i) source += i > 0 ? ",7" : "7";
  window_->SetText(EditBox::Source, source + "]");
  QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("JSON解析_按钮_解析")), Qt::LeftButton);
  QCOMPARE(window_->TreeItemCount(), 3000001);
  const auto items = window_->ShownItems();
  window_->findChild<QLineEdit*>(QStringLiteral("JSON_编辑框_查找"))->setText(QStringLiteral("7"));
  {
    qoxa::testing::AddressSpaceCap cap(kHeadroom);
    if (!cap.Active()) QSKIP("the address-space limit cannot be lowered");
    window_->Filter().SetFilterMode(true);
    QTRY_VERIFY_WITH_TIMEOUT(!window_->Filter().Walking(), 30000);
  }
  QCOMPARE(window_->Status().Part(StatusPart::Notice), QStringLiteral("内存不足，已停止：寻找文本"));
  QCOMPARE(window_->ShownItems(), items);
  window_->Filter().SetFilterMode(false);
  window_->Filter().SetFilterMode(true);
  QTRY_VERIFY_WITH_TIMEOUT(!window_->Filter().Walking(), 30000);
  QCOMPARE(window_->Filter().Matches().size(), size_t{3000000});
}

QTEST_MAIN(OutOfMemoryTest)
#include "OutOfMemoryTest.moc"
