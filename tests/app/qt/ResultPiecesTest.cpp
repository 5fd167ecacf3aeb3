// A big value shown in the result box while it is still being written: the first piece at once,
// the rest from the event loop, and at the end exactly the text the headless window shows. Small
// pieces make a small document behave as a big one does with the window's own sizes.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <string>
#include <thread>

#include "WindowFixture.h"
#include "app/HeadlessServices.h"
#include "app/MainCommands.h"
#include "app/qt/MainWindow.h"
#include "app/qt/PiecesFill.h"
#include "app/qt/WorkRunner.h"
#include "platform/CodePage.h"
#include "scripthost/JyNativeJson.h"
#include "textview/TextView.h"

using qoxa::app::EditBox;
using qoxa::app::RadioButton;
using qoxa::platform::Gb18030ToUtf8;
using qoxa::platform::Utf8ToGb18030;

namespace {

// About 40 KB (or `items` / 300 times that).
std::string SampleDocument(int items = 300) { return qoxa::qt::testing::SampleDocument(items); }

// What the headless window shows in the result box for the item in the Mode.
std::string HeadlessResult(const std::string& source, RadioButton mode, int item) {
  qoxa::app::HeadlessServices window;
  qoxa::app::MainCommands commands(window);
  window.onCurrentItemChanged = [&commands] { commands.OnTreeItemChanged(); };
  window.SetText(EditBox::Source, source);
  window.SetChecked(mode, true);
  commands.OnImportClicked();
  window.SetCurrentItem(item);
  std::string text = window.Text(EditBox::Result);
  commands.SelectionEngines().EndWorker();
  return text;
}

}  // namespace

class ResultPiecesTest : public qoxa::qt::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    OpenWindow();
    window_->ResultFill().firstPieceBytes = 1000;
    window_->ResultFill().pieceBytes = 3000;
  }
  void cleanup() { CloseWindow(); }

  void rootValueFilledInPiecesIsTheHeadlessOne_data();
  void rootValueFilledInPiecesIsTheHeadlessOne();
  void anotherClickWhileFillingShowsOnlyTheNewValue();
  void jyValueArrivesInPartsAndAClickOvertakesIt();
  void aTextThatComesAfreshReplacesThePiecesShown();
  void pickingAnItemFromTheSourceBoxDoesNotWaitForTheRest();
  void readersKeysAndCommandsCompleteTheValueFirst();
  void commandsCompleteTheValueAsLongWork();

 private:
  qoxa::textview::TextView* Result() const { return Control<qoxa::textview::TextView>("json_结果编辑框"); }
  void Import(RadioButton mode, int items = 300) {
    window_->SetText(EditBox::Source, SampleDocument(items));
    window_->SetChecked(mode, true);
    QTest::mouseClick(Control<QAbstractButton>("JSON解析_按钮_解析"), Qt::LeftButton);
    QVERIFY(window_->TreeItemCount() > 1000);
  }
};

void ResultPiecesTest::rootValueFilledInPiecesIsTheHeadlessOne_data() {
  QTest::addColumn<int>("modeNumber");
  QTest::addColumn<bool>("inPieces");
  QTest::newRow("jy") << static_cast<int>(RadioButton::Jy) << true;  // a strict JSON text answers itself
  QTest::newRow("zy") << static_cast<int>(RadioButton::Zy) << true;
  QTest::newRow("hx") << static_cast<int>(RadioButton::Hx) << true;
  QTest::newRow("E2EE") << static_cast<int>(RadioButton::E2ee) << true;
}

// The root's value arrives a piece at a time: the box first holds a start of it; while it fills,
// a scroll position the user chose stays; complete, the box holds the headless window's text byte
// for byte, and its revision has not moved since the first piece.
void ResultPiecesTest::rootValueFilledInPiecesIsTheHeadlessOne() {
  QFETCH(int, modeNumber);
  const auto mode = static_cast<RadioButton>(modeNumber);
  QFETCH(bool, inPieces);
  const std::string expected = HeadlessResult(SampleDocument(), mode, 0);
  QVERIFY(expected.size() > 20000);
  Import(mode);
  window_->SetCurrentItem(0);
  QCOMPARE(window_->ResultFill().Pending(), inPieces);
  if (inPieces) {
    QVERIFY(Result()->Length() < expected.size() / 2);
    QCOMPARE(Result()->TextRange(0, Result()->Length()), expected.substr(0, Result()->Length()));
  }
  const uint64_t revision = window_->TextRevision(EditBox::Result);
  Result()->verticalScrollBar()->setValue(Result()->verticalScrollBar()->maximum());
  const size_t top = Result()->TopOffset();
  QTRY_VERIFY(!window_->ResultFill().Pending());
  QCOMPARE(Result()->TopOffset(), top);
  QCOMPARE(Result()->Text(), expected);
  QCOMPARE(window_->TextRevision(EditBox::Result), revision);
  window_->Commands().SelectionEngines().EndWorker();
}

// A click on another item while the root still fills shows that item's value alone: nothing of
// the root's rest is added afterwards.
void ResultPiecesTest::anotherClickWhileFillingShowsOnlyTheNewValue() {
  const std::string expected = HeadlessResult(SampleDocument(), RadioButton::Zy, 2);
  Import(RadioButton::Zy);
  window_->SetCurrentItem(0);
  QVERIFY(window_->ResultFill().Pending());
  window_->SetCurrentItem(2);
  QVERIFY(!window_->ResultFill().Pending());
  QTest::qWait(50);
  QCOMPARE(Result()->Text(), expected);
}

// jy's worker sends a big value's text in parts, the first before the engine has written the
// rest: the box shows a start of the value at once and the headless window's text once complete.
// A click while the parts arrive shows the new item's value alone, from the same parse.
void ResultPiecesTest::jyValueArrivesInPartsAndAClickOvertakesIt() {
  // The worker's own route: a strict JSON text would otherwise be answered without it.
  qoxa::script::SetJyNativeAnswers(false);
  const auto restore = qScopeGuard([] { qoxa::script::SetJyNativeAnswers(true); });
  const std::string root = HeadlessResult(SampleDocument(3000), RadioButton::Jy, 0);
  const std::string item = HeadlessResult(SampleDocument(3000), RadioButton::Jy, 5);
  QVERIFY(root.size() > 200000);
  Import(RadioButton::Jy, 3000);
  window_->SetCurrentItem(1);  // the parse
  const int64_t parses = window_->Commands().SelectionEngines().ParseCount();
  window_->SetCurrentItem(0);
  QVERIFY(window_->ResultFill().Pending());
  QVERIFY(Result()->Length() < root.size() / 2);
  QCOMPARE(Result()->TextRange(0, Result()->Length()), root.substr(0, Result()->Length()));
  QTRY_VERIFY(!window_->ResultFill().Pending());
  QCOMPARE(Result()->Text(), root);

  window_->SetCurrentItem(1);
  window_->SetCurrentItem(0);
  QVERIFY(window_->ResultFill().Pending());
  window_->SetCurrentItem(5);
  QTest::qWait(50);
  QCOMPARE(Result()->Text(), item);
  QCOMPARE(window_->Commands().SelectionEngines().ParseCount(), parses);

  // The worker ended while parts arrive: the box keeps what it shows, and nothing reads the gone
  // client.
  window_->SetCurrentItem(0);
  QVERIFY(window_->ResultFill().Pending());
  window_->Commands().SelectionEngines().EndWorker();
  QTRY_VERIFY(!window_->ResultFill().Pending());
  QVERIFY(Result()->Length() < root.size());
  QCOMPARE(Result()->Text(), root.substr(0, Result()->Length()));
}

// A producer that finds, after pieces were shown, that another text takes their place (a jy
// lookup stopped by a limit after its first part): the box then holds that text alone, from the
// event loop and when completed at once.
void ResultPiecesTest::aTextThatComesAfreshReplacesThePiecesShown() {
  for (const bool completeAtOnce : {false, true}) {
    int calls = 0;
    window_->ShowTextInPieces(EditBox::Result, [&calls](std::string& out, size_t) {
      if (++calls < 3) {
        out += "[1,2,";
        return qoxa::app::PiecesStep::More;
      }
      out = Utf8ToGb18030("精易提示：取值超时，已停止");
      return qoxa::app::PiecesStep::Afresh;
    });
    QCOMPARE(Result()->Text(), std::string("[1,2,"));
    if (completeAtOnce) {
      QCOMPARE(window_->Text(EditBox::Result), Utf8ToGb18030("精易提示：取值超时，已停止"));
    } else {
      QTRY_VERIFY(!window_->ResultFill().Pending());
    }
    QCOMPARE(Result()->Text(), Utf8ToGb18030("精易提示：取值超时，已停止"));
  }
}

// Ctrl+Enter in the source box while the root's value still fills: the key does not complete the
// root's value first, and the box ends with the value of the item at the caret alone.
void ResultPiecesTest::pickingAnItemFromTheSourceBoxDoesNotWaitForTheRest() {
  const std::string source = SampleDocument();
  const size_t caret = source.find("\"a b\"");
  Import(RadioButton::Zy);
  const int item = window_->Commands().ItemAtSourceOffset(caret);
  QVERIFY(item > 0);
  const std::string expected = HeadlessResult(source, RadioButton::Zy, item);
  window_->SetCurrentItem(0);
  QVERIFY(window_->ResultFill().Pending());
  const size_t shown = Result()->Length();
  auto* box = Control<qoxa::textview::TextView>("JSON_源文本");
  box->setFocus();
  window_->SetCaret(EditBox::Source, caret);
  QTest::keyClick(box, Qt::Key_Left);
  QVERIFY(window_->ResultFill().Pending());
  QCOMPARE(Result()->Length(), shown);
  QTest::keyClick(box, Qt::Key_Right);
  QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
  QCOMPARE(window_->CurrentItem(), item);
  QTest::qWait(50);
  QCOMPARE(Result()->Text(), expected);
}

// Whatever reads or may change the box while it fills gets the whole value first: the window's
// services, a key in the box, and a command (the tree's "copy value", which puts the value shown
// on the clipboard).
void ResultPiecesTest::readersKeysAndCommandsCompleteTheValueFirst() {
  const std::string expected = HeadlessResult(SampleDocument(), RadioButton::Hx, 0);
  Import(RadioButton::Hx);
  window_->SetCurrentItem(0);
  QVERIFY(window_->ResultFill().Pending());
  QCOMPARE(window_->Text(EditBox::Result), expected);
  QVERIFY(!window_->ResultFill().Pending());

  window_->SetCurrentItem(1);
  window_->SetCurrentItem(0);
  QVERIFY(window_->ResultFill().Pending());
  QTest::keyClick(Result(), Qt::Key_X);
  QVERIFY(!window_->ResultFill().Pending());
  QCOMPARE(Result()->Text().size(), expected.size() + 1);  // the key typed into the whole text

  window_->SetCurrentItem(1);
  window_->SetCurrentItem(0);
  QVERIFY(window_->ResultFill().Pending());
  window_->Commands().CopyItemText(0, qoxa::app::ItemText::ModeValue);
  QVERIFY(!window_->ResultFill().Pending());
  QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), Gb18030ToUtf8(expected));
}

// A command completes the value as long work (the rest of the root of a big document is seconds
// of writing): off the window's thread, the same text, the scroll position kept; Esc empties the box rather than leaving a
// part of the value.
void ResultPiecesTest::commandsCompleteTheValueAsLongWork() {
  const std::string expected = HeadlessResult(SampleDocument(), RadioButton::Zy, 0);
  Import(RadioButton::Zy);
  window_->SetCurrentItem(0);
  QVERIFY(window_->ResultFill().Pending());
  int works = 0;
  bool offTheWindowsThread = true;
  const auto windowThread = std::this_thread::get_id();
  window_->Work().beforeWork = [&](qoxa::app::LongWork&) {
    ++works;
    offTheWindowsThread = offTheWindowsThread && std::this_thread::get_id() != windowThread;
  };
  const uint64_t revision = window_->TextRevision(EditBox::Result);
  Result()->verticalScrollBar()->setValue(Result()->verticalScrollBar()->maximum());
  const size_t top = Result()->TopOffset();
  QVERIFY(top > 0);
  window_->FinishShowingPieces();
  QCOMPARE(works, 1);
  QVERIFY(offTheWindowsThread);
  QVERIFY(!window_->ResultFill().Pending());
  QCOMPARE(Result()->Text(), expected);
  QCOMPARE(Result()->TopOffset(), top);  // the place the user scrolled to, and the same text's revision
  QCOMPARE(window_->TextRevision(EditBox::Result), revision);

  window_->SetCurrentItem(1);
  window_->SetCurrentItem(0);
  QVERIFY(window_->ResultFill().Pending());
  window_->Work().beforeWork = [&](qoxa::app::LongWork& work) {
    ++works;
    QWidget* focus = window_.get();
    QMetaObject::invokeMethod(
        qApp, [focus] { QTest::keyClick(focus, Qt::Key_Escape); }, Qt::QueuedConnection);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!work.Cancelled() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  window_->FinishShowingPieces();
  QCOMPARE(works, 2);
  QVERIFY(!window_->ResultFill().Pending());
  QCOMPARE(Result()->Length(), size_t{0});
  window_->Work().beforeWork = nullptr;
}

QTEST_MAIN(ResultPiecesTest)
#include "ResultPiecesTest.moc"
