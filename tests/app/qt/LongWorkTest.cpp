// Long work in the real window on the offscreen platform: import, format, compact, the first
// selection of a Mode and opening or closing everything below many items run off the window's
// thread; Esc or the cancel button leaves every box, the
// tree and the selection as they were; work that ends gives what the headless window gives; short
// work shows no progress.
//
// A hook on the work's thread holds the work until it is cancelled, so that no test depends on
// how fast the machine is.
#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "WindowFixture.h"
#include "app/HeadlessServices.h"
#include "app/MainCommands.h"
#include "app/qt/ItemTreeView.h"
#include "app/qt/MainWindow.h"
#include "app/qt/StatusLine.h"
#include "app/qt/TreeModel.h"
#include "app/qt/WorkRunner.h"
#include "platform/CodePage.h"
#include "scripthost/JyNativeJson.h"

using qoxa::app::EditBox;
using qoxa::app::LongWork;
using qoxa::app::PushButton;
using qoxa::app::RadioButton;

namespace {

// Holds the work on its thread until it is cancelled (ten seconds at most).
void WaitForCancel(const LongWork& work) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!work.Cancelled() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Presses Esc on `focus` from the window's thread while the work waits until it sees the cancel.
void PressEscAndWait(QWidget* focus, const LongWork& work) {
  QMetaObject::invokeMethod(
      qApp, [focus] { QTest::keyClick(focus, Qt::Key_Escape); }, Qt::QueuedConnection);
  WaitForCancel(work);
}

std::string SampleDocument() { return qoxa::qt::testing::SampleDocument(40); }

constexpr RadioButton kRadios[] = {RadioButton::Jy, RadioButton::Zy, RadioButton::Hx, RadioButton::E2ee};

}  // namespace

class LongWorkTest : public qoxa::qt::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() { OpenWindow(); }
  void cleanup() { CloseWindow(); }

  void cancelledCommandLeavesEverythingAsBefore_data();
  void cancelledCommandLeavesEverythingAsBefore();
  void finishedCommandsGiveTheHeadlessResults_data();
  void finishedCommandsGiveTheHeadlessResults();
  void progressShowsOnlyForLongWork();
  void slowJyLookupIsLongWorkThatEscCancels();
  void cancelledWorkThatHoldsItsDataIsNotWaitedFor();
  void closingTheWindowCancelsAndClosesWhenTheWorkIsOver();
  void expandingEverythingBelowManyItemsIsLongWork();
  void jyAnswerFromABigTextIsLongWork();

 private:
  QAbstractButton* Button(PushButton button) const {
    const char* names[] = {"寻找json文本", "JSON解析_按钮_解析", "JSON解析_按钮_格式化",
                           "还原化",       "JSON解析_按钮_清空", "JSON生成代码"};
    return Control<QAbstractButton>(names[static_cast<int>(button)]);
  }
  // Everything a cancelled command must leave as it was.
  QString State() const {
    QString state;
    for (EditBox box : {EditBox::Path, EditBox::Result, EditBox::Find})
      state += QString::fromStdString(qoxa::platform::Gb18030ToUtf8(window_->Text(box))) + " | ";
    state += QStringLiteral("result revision %1 | ").arg(window_->TextRevision(EditBox::Result));
    state += QStringLiteral("items %1 of %2, current %3 | ")
                 .arg(reinterpret_cast<quintptr>(window_->ShownItems().get()))
                 .arg(window_->TreeItemCount())
                 .arg(window_->CurrentItem());
    for (RadioButton radio : kRadios) state += window_->IsChecked(radio) ? "x" : "o";
    state += QStringLiteral(" | parses %1 | ").arg(window_->Commands().SelectionEngines().ParseCount());
    state += QString::fromStdString(window_->Caption(PushButton::Import)) +
             (window_->IsEnabled(PushButton::Import) ? " on" : " off");
    state += " | " + window_->Status().Part(qoxa::app::StatusPart::Import);
    return state + " | " + QString::fromStdString(qoxa::platform::Gb18030ToUtf8(window_->Text(EditBox::Source)));
  }
};

void LongWorkTest::cancelledCommandLeavesEverythingAsBefore_data() {
  QTest::addColumn<int>("command");
  QTest::newRow("import") << 0;
  QTest::newRow("format") << 1;
  QTest::newRow("compact") << 2;
  QTest::newRow("a Mode's radio button (imports again)") << 3;
  QTest::newRow("first selection in another Mode") << 4;
  QTest::newRow("opening a file") << 5;
}

// The text is imported and an item selected (zy); then the command runs and Esc cancels it.
void LongWorkTest::cancelledCommandLeavesEverythingAsBefore() {
  QFETCH(int, command);
  window_->SetText(EditBox::Source, SampleDocument());
  window_->SetChecked(RadioButton::Zy, true);
  QTest::mouseClick(Button(PushButton::Import), Qt::LeftButton);
  window_->SetCurrentItem(3);
  window_->SetText(EditBox::Find, "id");
  QVERIFY(window_->TreeItemCount() > 100);
  QVERIFY(!window_->Text(EditBox::Result).empty());
  if (command == 4) window_->SetChecked(RadioButton::Hx, true);  // by program: no command runs
  const QString before = State();
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("other.json"));
  {
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("[\"\\u4e2d\"]");
  }

  int works = 0;
  window_->Work().beforeWork = [&](LongWork& work) {
    ++works;
    PressEscAndWait(window_.get(), work);
  };
  switch (command) {
    case 0: QTest::mouseClick(Button(PushButton::Import), Qt::LeftButton); break;
    case 1: QTest::mouseClick(Button(PushButton::Format), Qt::LeftButton); break;
    case 2: QTest::mouseClick(Button(PushButton::Compact), Qt::LeftButton); break;
    case 3: QTest::mouseClick(Control<QRadioButton>("精易"), Qt::LeftButton); break;
    case 4: {
      // A click on the root's first child: the view selects the row it pressed after node
      // selection has been cancelled; the selection goes back with the current item.
      auto* tree = Control<qoxa::qt::ItemTreeView>("解析结果树形框");
      const QModelIndex first = tree->model()->index(0, 0, tree->model()->index(0, 0));
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(first).center());
      QCoreApplication::processEvents();
      const QModelIndexList selected = tree->selectionModel()->selectedRows();
      QCOMPARE(selected.size(), 1);
      QCOMPARE(selected.front(), tree->currentIndex());
      break;
    }
    case 5: window_->OpenFile(file); break;
  }
  QCOMPARE(works, 1);
  QCOMPARE(State(), before);

  // The same command runs to its end afterwards.
  window_->Work().beforeWork = nullptr;
  if (command == 4) {
    window_->SetCurrentItem(7);
    QCOMPARE(window_->CurrentItem(), 7);
    QVERIFY(State() != before);
  }
  if (command == 5) {
    window_->OpenFile(file);
    QCOMPARE(window_->Text(EditBox::Source), qoxa::platform::Utf8ToGb18030("[\"中\"]"));
  }
}

void LongWorkTest::finishedCommandsGiveTheHeadlessResults_data() {
  QTest::addColumn<int>("mode");
  QTest::newRow("jy") << 0;
  QTest::newRow("zy") << 1;
  QTest::newRow("hx") << 2;
  QTest::newRow("E2EE") << 3;
}

// Import, selections, format and compact in the window and in the headless window, side by side.
void LongWorkTest::finishedCommandsGiveTheHeadlessResults() {
  QFETCH(int, mode);
  qoxa::app::HeadlessServices headless;
  qoxa::app::MainCommands commands(headless);
  headless.onCurrentItemChanged = [&] { commands.OnTreeItemChanged(); };
  for (qoxa::app::WindowServices* window :
       {static_cast<qoxa::app::WindowServices*>(window_.get()), static_cast<qoxa::app::WindowServices*>(&headless)}) {
    window->SetText(EditBox::Source, SampleDocument());
    window->SetChecked(kRadios[mode], true);
  }
  QTest::mouseClick(Button(PushButton::Import), Qt::LeftButton);
  commands.OnImportClicked();
  QCOMPARE(window_->TreeItemCount(), headless.TreeItemCount());
  for (int item = 0; item < headless.TreeItemCount(); ++item)
    QCOMPARE(window_->TreeLabel(item), headless.TreeLabel(item));

  for (int item : {1, 2, 9, headless.TreeItemCount() - 1, 0}) {
    window_->SetCurrentItem(item);
    headless.SetCurrentItem(item);
    QCOMPARE(window_->Text(EditBox::Path), headless.Text(EditBox::Path));
    QCOMPARE(window_->Text(EditBox::Result), headless.Text(EditBox::Result));
  }
  QTest::mouseClick(Button(PushButton::Format), Qt::LeftButton);
  commands.OnFormatClicked();
  QCOMPARE(window_->Text(EditBox::Source), headless.Text(EditBox::Source));
  QTest::mouseClick(Button(PushButton::Compact), Qt::LeftButton);
  commands.OnCompactClicked();
  QCOMPARE(window_->Text(EditBox::Source), headless.Text(EditBox::Source));
  QVERIFY(window_->Text(EditBox::Source) != SampleDocument());
  commands.SelectionEngines().EndWorker();
}

// Commands on a small text end before the progress would show; long work shows it after a moment
// with the share done, and its cancel button stops it.
void LongWorkTest::progressShowsOnlyForLongWork() {
  qoxa::qt::WorkRunner& work = window_->Work();
  QWidget* area = window_->Status().ProgressArea();
  window_->SetText(EditBox::Source, SampleDocument());
  window_->SetChecked(RadioButton::Zy, true);
  QTest::mouseClick(Button(PushButton::Import), Qt::LeftButton);
  window_->SetCurrentItem(2);
  QTest::mouseClick(Button(PushButton::Format), Qt::LeftButton);
  QTest::mouseClick(Button(PushButton::Compact), Qt::LeftButton);
  QCOMPARE(work.TimesShown(), 0);
  QVERIFY(!area->isVisible());

  work.beforeWork = [](LongWork& longWork) {
    longWork.Step().Report(1, 4);
    WaitForCancel(longWork);
  };
  int barValue = -1;
  bool inputHeldBack = false;
  QTimer watch;
  connect(&watch, &QTimer::timeout, [&] {
    if (!area->isVisible() || barValue >= 0) return;
    barValue = work.Bar()->value();
    // A click on a button does nothing while the work runs; the cancel button cancels.
    QTest::mouseClick(Button(PushButton::Clear), Qt::LeftButton);
    inputHeldBack = !window_->Text(EditBox::Source).empty();
    QTest::mouseClick(work.CancelButton(), Qt::LeftButton);
  });
  watch.start(10);
  const QString before = State();
  QTest::mouseClick(Button(PushButton::Import), Qt::LeftButton);
  watch.stop();
  QCOMPARE(work.TimesShown(), 1);
  QCOMPARE(barValue, 250);
  QVERIFY(inputHeldBack);
  QCOMPARE(State(), before);
  QVERIFY(!area->isVisible());
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

// Once the import's work holds its own copy of the text, a cancel gives the window back at once;
// the work ends afterwards on its own thread. Its hook waits there until the click has returned
// (or ten seconds, which the test would notice).
void LongWorkTest::cancelledWorkThatHoldsItsDataIsNotWaitedFor() {
  window_->SetText(EditBox::Source, SampleDocument());
  QTest::mouseClick(Button(PushButton::Import), Qt::LeftButton);
  window_->SetCurrentItem(1);
  const QString before = State();

  struct Flags {
    std::atomic<bool> clickReturned{false};
    std::atomic<bool> waitedInVain{false};
    std::atomic<bool> hookDone{false};
  };
  auto flags = std::make_shared<Flags>();
  QWidget* focus = window_.get();
  window_->Work().afterDetach = [flags, focus](const qoxa::platform::WorkProgress& progress) {
    QMetaObject::invokeMethod(
        qApp, [focus] { QTest::keyClick(focus, Qt::Key_Escape); }, Qt::QueuedConnection);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(progress.CancelRequested() && flags->clickReturned) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    flags->waitedInVain = !flags->clickReturned;
    flags->hookDone = true;
  };
  QTest::mouseClick(Button(PushButton::Import), Qt::LeftButton);
  flags->clickReturned = true;
  QCOMPARE(State(), before);
  QTRY_VERIFY(flags->hookDone);
  QVERIFY(!flags->waitedInVain);
}

void LongWorkTest::closingTheWindowCancelsAndClosesWhenTheWorkIsOver() {
  window_->SetText(EditBox::Source, SampleDocument());
  const std::string source = window_->Text(EditBox::Source);
  QWidget* window = window_.get();
  window_->Work().beforeWork = [window](LongWork& work) {
    QMetaObject::invokeMethod(
        qApp, [window] { window->close(); }, Qt::QueuedConnection);
    WaitForCancel(work);
  };
  QTest::mouseClick(Button(PushButton::Format), Qt::LeftButton);
  QCOMPARE(window_->Text(EditBox::Source), source);
  QTRY_VERIFY(!window_->isVisible());
}

// A jy lookup runs on the work's thread like a parse (a getter of the document may take seconds):
// Esc stops it and kills the worker, the item current before comes back with its path and value,
// and the next click parses again in a fresh worker and answers.
void LongWorkTest::slowJyLookupIsLongWorkThatEscCancels() {
  // The worker's own route: a strict JSON text would otherwise be answered without it.
  qoxa::script::SetJyNativeAnswers(false);
  const auto restore = qScopeGuard([] { qoxa::script::SetJyNativeAnswers(true); });
  window_->SetText(EditBox::Source, SampleDocument());
  window_->SetChecked(RadioButton::Jy, true);
  QTest::mouseClick(Button(PushButton::Import), Qt::LeftButton);
  window_->SetCurrentItem(3);
  const QString before = State();
  QVERIFY(!window_->Text(EditBox::Result).empty());
  const auto parses = window_->Commands().SelectionEngines().ParseCount();

  int works = 0;
  window_->Work().beforeWork = [&](LongWork& work) {
    ++works;
    PressEscAndWait(window_.get(), work);
  };
  window_->SetCurrentItem(5);
  QCOMPARE(works, 1);
  QCOMPARE(State(), before);

  window_->Work().beforeWork = nullptr;
  window_->SetCurrentItem(5);
  QCOMPARE(window_->CurrentItem(), 5);
  QVERIFY(State() != before);
  QVERIFY(!window_->Text(EditBox::Result).empty());
  QCOMPARE(window_->Commands().SelectionEngines().ParseCount(), parses + 1);
  window_->Commands().SelectionEngines().EndWorker();
}

// '*' and 全部展开 below more items than are opened at once: the outline is made on the work's
// thread; Esc leaves the tree as it was; a finished work opens (and 全部折叠 closes) everything
// below the item; a small stretch opens at once, without work.
void LongWorkTest::expandingEverythingBelowManyItemsIsLongWork() {
  window_->SetText(EditBox::Source, qoxa::qt::testing::SampleDocument(30000));
  QTest::mouseClick(Button(PushButton::Import), Qt::LeftButton);
  const int items = window_->TreeItemCount();
  QVERIFY(items > qoxa::qt::ItemTreeView::kItemsOpenedHere);
  window_->SetCurrentItem(0);
  auto* tree = Control<qoxa::qt::ItemTreeView>("解析结果树形框");
  const auto deepest = [&] { return window_->IsExpanded(items - 4); };  // the last entry's "深"
  const auto listOpen = [&] {
    const QAbstractItemModel* model = tree->model();
    const QModelIndex root = model->index(0, 0);
    for (int row = 0; row < model->rowCount(root); ++row)
      if (model->rowCount(model->index(row, 0, root)) == 30000) return tree->isExpanded(model->index(row, 0, root));
    return false;
  };
  QVERIFY(!deepest());

  int works = 0;
  bool offTheWindowsThread = true;
  const auto windowThread = std::this_thread::get_id();
  window_->Work().beforeWork = [&](LongWork& work) {
    ++works;
    offTheWindowsThread = offTheWindowsThread && std::this_thread::get_id() != windowThread;
    PressEscAndWait(tree, work);
  };
  QTest::keyClick(tree, Qt::Key_Asterisk);
  QCOMPARE(works, 1);
  QVERIFY(offTheWindowsThread);
  QVERIFY(!deepest());
  QVERIFY(!listOpen());

  window_->Work().beforeWork = [&](LongWork&) { ++works; };
  QTest::keyClick(tree, Qt::Key_Asterisk);
  QCOMPARE(works, 2);
  QVERIFY(deepest());
  QVERIFY(listOpen());
  tree->scrollToBottom();
  QCoreApplication::processEvents();
  const QModelIndex last = static_cast<const qoxa::qt::TreeModel*>(tree->model())->IndexOf(items - 1);
  QVERIFY(tree->viewport()->rect().intersects(tree->visualRect(last)));

  window_->SetExpandedBelow(0, false);  // 全部折叠
  QCOMPARE(works, 3);
  QVERIFY(!deepest());
  QVERIFY(!window_->IsExpanded(0));
  window_->SetExpandedBelow(items - 4, true);  // a few items: opened at once
  QCOMPARE(works, 3);
  QVERIFY(deepest());
  window_->Work().beforeWork = nullptr;
}

// jy answers a strict JSON text from the text itself: in a text of megabytes, finding the value
// (the root's: a pass over all of it) is long work; Esc leaves the item current before, its path
// and value; unhindered, the value comes.
void LongWorkTest::jyAnswerFromABigTextIsLongWork() {
  window_->SetText(EditBox::Source, qoxa::qt::testing::SampleDocument(20000));  // about 2.6 MB
  window_->SetChecked(RadioButton::Jy, true);
  QTest::mouseClick(Button(PushButton::Import), Qt::LeftButton);
  window_->SetCurrentItem(3);
  const QString before = State();
  QVERIFY(!window_->Text(EditBox::Result).empty());

  int works = 0;
  window_->Work().beforeWork = [&](LongWork& work) {
    ++works;
    PressEscAndWait(window_.get(), work);
  };
  window_->SetCurrentItem(0);
  QCOMPARE(works, 1);
  QCOMPARE(State(), before);

  window_->Work().beforeWork = [&](LongWork&) { ++works; };
  window_->SetCurrentItem(0);
  QCOMPARE(works, 2);
  QCOMPARE(window_->CurrentItem(), 0);
  window_->FinishShowingPieces();
  const std::string value = window_->Text(EditBox::Result);
  QVERIFY(value.starts_with("{") && value.size() > (size_t{1} << 20));
  window_->Work().beforeWork = nullptr;
}

QTEST_MAIN(LongWorkTest)
#include "LongWorkTest.moc"
