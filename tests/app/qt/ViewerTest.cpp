// What a reader of JSON expects of the window, through the real widgets on the offscreen
// platform: broken text located, the tree and the source box in step, the tree's context menu
// and Ctrl+C, find next, tooltips, and expanding a million items at once.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <map>
#include <memory>

#include "WindowFixture.h"
#include "app/qt/ItemTreeView.h"
#include "app/qt/MainWindow.h"
#include "app/qt/TreeModel.h"
#include "platform/CodePage.h"
#include "textview/TextView.h"

using qoxa::app::EditBox;
using qoxa::platform::Utf8ToGb18030;

using qoxa::qt::testing::FindAction;
using qoxa::qt::testing::Shown;

class ViewerTest : public qoxa::qt::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() { OpenWindow(true); }
  void cleanup() { CloseWindow(); }

  void brokenTextIsLocated();
  void treeAndSourceInStep();
  void treeContextMenuCopiesInTwoModes();
  void findNextWithTheKeys();
  void toolTipShowsTheWholeLabel();
  void expandAllBelowAMillionItems();

 private:
  qoxa::textview::TextView* Source() { return Control<qoxa::textview::TextView>("JSON_源文本"); }
  qoxa::qt::ItemTreeView* Tree() { return Control<qoxa::qt::ItemTreeView>("解析结果树形框"); }
  void Import(const char* utf8) {
    window_->SetText(EditBox::Source, Utf8ToGb18030(utf8));
    QTest::mouseClick(Control<QPushButton>("JSON解析_按钮_解析"), Qt::LeftButton);
  }
  int ItemLabelled(const QString& label) {
    for (int item = 0; item < window_->TreeItemCount(); ++item)
      if (Shown(window_->TreeLabel(item)) == label) return item;
    return -1;
  }
  // Opens the context menu of the item, runs `use` on it and closes it.
  template <typename Use>
  void WithTreeMenu(int item, Use use) {
    auto* model = qobject_cast<const qoxa::qt::TreeModel*>(Tree()->model());
    const QModelIndex index = model->IndexOf(item);
    Tree()->scrollTo(index);
    emit Tree()->customContextMenuRequested(Tree()->visualRect(index).center());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    use(menu);
    menu->close();
  }
};

void ViewerTest::brokenTextIsLocated() {
  const std::string text = Utf8ToGb18030("{\"名称\":[1,2],\n  \"数据\":{3:4}}");
  window_->SetText(EditBox::Source, text);
  QTest::mouseClick(Control<QPushButton>("JSON解析_按钮_解析"), Qt::LeftButton);
  // The partial tree is there, and the status line says what and where, in red.
  QCOMPARE(window_->TreeItemCount(), 5);
  auto* notice = Control<QLabel>("状态提示");
  QCOMPARE(notice->text(), QStringLiteral("对象格式错误(2:10)"));  // the column counts bytes
  QCOMPARE(notice->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  const size_t place = text.find('3');
  QCOMPARE(Source()->MarkFrom(), place);
  QCOMPARE(Source()->MarkTo(), place + 1);
  QTest::mouseClick(notice, Qt::LeftButton);
  QCOMPARE(Source()->CaretOffset(), place);
  QVERIFY(Source()->hasFocus());
  QVERIFY(Control<QLabel>("状态信息")->text().contains(QStringLiteral("5 项，用时")));
}

void ViewerTest::treeAndSourceInStep() {
  const char* source = "{\"a\":\"x\\\"中\",\"b\":[true,\"\\u4e2d文\"]}";
  Import(source);
  const std::string text = window_->Text(EditBox::Source);
  // A click on an item marks its value as written in the box.
  const int element = ItemLabelled(QStringLiteral("[1] “中文”"));
  QVERIFY(element > 0);
  window_->SetCurrentItem(element);
  const std::string written = Utf8ToGb18030("\"\\u4e2d文\"");
  QCOMPARE(Source()->MarkFrom(), text.find(written));
  QCOMPARE(Source()->MarkTo(), text.find(written) + written.size());
  QVERIFY(Control<QLabel>("状态信息")->text().contains(QStringLiteral("位置 1:23")));

  // Ctrl+Enter in the box: the item of the value at the caret, right after an escape.
  Source()->setFocus();
  const size_t afterEscape = text.find("\\\"") + 2;
  Source()->SetSelection(afterEscape, afterEscape);
  QTest::keyClick(Source(), Qt::Key_Return, Qt::ControlModifier);
  QCOMPARE(Shown(window_->TreeLabel(window_->CurrentItem())), QStringLiteral("a: “x\"中”"));
  QCOMPARE(window_->Text(EditBox::Source), text);  // no line break typed
  QCOMPARE(Source()->MarkFrom(), text.find("\"x"));

  // The same from the box's context menu.
  Source()->SetSelection(text.find("true") + 1, text.find("true") + 1);
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), Source()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(Source()->viewport(), &event);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  QVERIFY(menu != nullptr);
  QAction* select = FindAction(menu, QStringLiteral("选中树中的节点"));
  QVERIFY(select != nullptr);
  select->trigger();
  menu->close();
  QCOMPARE(Shown(window_->TreeLabel(window_->CurrentItem())), QStringLiteral("[0] true"));
}

void ViewerTest::treeContextMenuCopiesInTwoModes() {
  // Item "x1: 5" under ['数据'][0]: jy brackets a name with a digit, the others write it dotted.
  const std::map<QString, QString> jy = {
      {QStringLiteral("复制路径"), QStringLiteral("['数据'][0]['x1']")},
      {QStringLiteral("复制值"), QStringLiteral("5")},
      {QStringLiteral("复制标签"), QStringLiteral("x1: 5")},
      {QStringLiteral("精易"), QStringLiteral("['数据'][0]['x1']")},
      {QStringLiteral("zyjson"), QStringLiteral("数据[0].x1")},
      {QStringLiteral("彗星"), QStringLiteral("数据[0].x1")},
      {QStringLiteral("E2EE"), QStringLiteral("//数据[1].x1")},
  };
  std::map<QString, QString> zy = jy;
  zy[QStringLiteral("复制路径")] = QStringLiteral("数据[0].x1");
  for (const auto& [radio, expected] : {std::pair{"精易", jy}, std::pair{"zyjson", zy}}) {
    window_->SetText(EditBox::Source, Utf8ToGb18030("{\"数据\":[{\"x1\":5}]}"));
    Control<QRadioButton>(radio)->click();  // a Mode change imports
    const int item = ItemLabelled(QStringLiteral("x1: 5"));
    QVERIFY(item > 0);
    for (const auto& [entry, text] : expected) {
      QGuiApplication::clipboard()->clear();
      WithTreeMenu(item, [&](QMenu* menu) {
        QAction* action = FindAction(menu, entry);
        QVERIFY2(action != nullptr, qPrintable(entry));
        action->trigger();
      });
      QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }
    // Ctrl+C on the current item copies its path as the Mode shows it.
    window_->SetCurrentItem(item);
    Tree()->setFocus();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(Tree(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected.at(QStringLiteral("复制路径")));
  }
}

void ViewerTest::findNextWithTheKeys() {
  Import("[\"ab\",1,\"b\",\"xb\"]");  // items: 数组, [0] “ab”, [1] 1, [2] “b”, [3] “xb”
  auto* find = Control<QLineEdit>("JSON_编辑框_查找");
  find->setFocus();
  QTest::keyClicks(find, "b");
  QTest::keyClick(find, Qt::Key_Return);
  QCOMPARE(window_->CurrentItem(), 1);
  QTest::keyClick(find, Qt::Key_F3);
  QCOMPARE(window_->CurrentItem(), 3);
  QTest::keyClick(find, Qt::Key_Return);
  QCOMPARE(window_->CurrentItem(), 4);
  QTest::keyClick(find, Qt::Key_F3);  // round to the first match
  QCOMPARE(window_->CurrentItem(), 1);
  QTest::keyClick(find, Qt::Key_F3, Qt::ShiftModifier);  // and back round
  QCOMPARE(window_->CurrentItem(), 4);
  QVERIFY(find->hasFocus());  // typing goes on where it was
  QCOMPARE(Control<QLabel>("状态提示")->text(), QString());
  QTest::keyClicks(find, "zz");
  QTest::keyClick(find, Qt::Key_Return);
  QCOMPARE(Control<QLabel>("状态提示")->text(), QStringLiteral("未找到"));
  QCOMPARE(window_->CurrentItem(), 4);
}

void ViewerTest::toolTipShowsTheWholeLabel() {
  std::string longText(5000, 'a');
  longText.replace(100, 1, "中");
  Import(("[\"" + longText + "\",1]").c_str());
  const QAbstractItemModel* model = Tree()->model();
  const QModelIndex root = model->index(0, 0);
  QCOMPARE(model->index(1, 0, root).data(Qt::ToolTipRole).toString(), QStringLiteral("[1] 1"));
  const QString tip = model->index(0, 0, root).data(Qt::ToolTipRole).toString();
  const QString label = model->index(0, 0, root).data().toString();
  QString unwrapped = tip;
  unwrapped.remove(QLatin1Char('\n'));
  QVERIFY(unwrapped.endsWith(QChar(0x2026)));
  QCOMPARE(unwrapped.size(), 4001);
  QCOMPARE(unwrapped.left(4000), label.left(4000));
  QCOMPARE(tip.section(QLatin1Char('\n'), 0, 0).size(), 100);
  QCOMPARE(label, unwrapped);  // the row too shows the label cut, and stays quick to draw
}

// 1,000 arrays of 1,000 numbers below the root, expanded at once from the context menu.
void ViewerTest::expandAllBelowAMillionItems() {
  std::string source = "[";
  for (int i = 0; i < 1000; ++i) {
    source += i > 0 ? ",[" : "[";
    for (int j = 0; j < 1000; ++j) source += j > 0 ? ",1" : "1";
    source += "]";
  }
  source += "]";
  window_->SetText(EditBox::Source, source);
  QTest::mouseClick(Control<QPushButton>("JSON解析_按钮_解析"), Qt::LeftButton);
  QCOMPARE(window_->TreeItemCount(), 1 + 1000 + 1000 * 1000);
  WithTreeMenu(0, [](QMenu* menu) { FindAction(menu, QStringLiteral("全部展开"))->trigger(); });
  QCoreApplication::processEvents();
  const QAbstractItemModel* model = Tree()->model();
  const QModelIndex root = model->index(0, 0);
  QVERIFY(Tree()->isExpanded(root));
  QVERIFY(Tree()->isExpanded(model->index(999, 0, root)));
  Tree()->scrollToBottom();
  QCoreApplication::processEvents();
  const QModelIndex last = model->index(999, 0, model->index(999, 0, root));
  QVERIFY(Tree()->viewport()->rect().intersects(Tree()->visualRect(last)));

  WithTreeMenu(0, [](QMenu* menu) { FindAction(menu, QStringLiteral("全部折叠"))->trigger(); });
  QCoreApplication::processEvents();
  QVERIFY(!Tree()->isExpanded(root));
  QVERIFY(!Tree()->isExpanded(model->index(999, 0, root)));
}

QTEST_MAIN(ViewerTest)
#include "ViewerTest.moc"
