// The tree as a reader browses it, through the real window on the offscreen platform: rows that
// show every character, counts beside containers, find that says when it finds nothing.
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "WindowFixture.h"
#include "app/qt/ItemTreeView.h"
#include "app/qt/MainWindow.h"
#include "app/qt/TreeFilterControl.h"
#include "app/qt/TreeModel.h"
#include "app/qt/TreeRowDelegate.h"
#include "platform/CodePage.h"
#include "textview/TextView.h"

using qoxa::app::EditBox;
using qoxa::platform::Utf8ToGb18030;

using qoxa::qt::testing::FindAction;
using qoxa::qt::testing::Shown;

class TreeFeaturesTest : public qoxa::qt::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() { OpenWindow(true); }
  void cleanup() { CloseWindow(); }

  void rowsShowControlCharacters();
  void countsBesideContainers();
  void findWithoutMatchSaysSo();
  void memberOrderFromTheContextMenu();
  void memberOrderIsRemembered();
  void minifyFromTheContextMenuAndKey();
  void darkThemeFromTheSettingsMenu();
  void filterShowsMatchesWithTheirAncestors();
  void filterOptionsCaseAndRegex();
  void filterShowsFirstRowsWhileItWalks();
  void filterOffGivesBackTheTreeAsItWas();
  void filterWalksOnAThreadOfItsOwn();

 private:
  qoxa::qt::ItemTreeView* Tree() { return Control<qoxa::qt::ItemTreeView>("解析结果树形框"); }
  const qoxa::qt::TreeModel* Model() { return qobject_cast<const qoxa::qt::TreeModel*>(Tree()->model()); }
  void Import(const std::string& utf8) {
    window_->SetText(EditBox::Source, Utf8ToGb18030(utf8));
    QTest::mouseClick(Control<QPushButton>("JSON解析_按钮_解析"), Qt::LeftButton);
  }
  QString RowText(int item) { return Model()->IndexOf(item).data().toString(); }
  QStringList Labels() {
    QStringList labels;
    for (int item = 0; item < window_->TreeItemCount(); ++item) labels << Shown(window_->TreeLabel(item));
    return labels;
  }
  // Opens the tree's context menu on the item and triggers the action named `text`.
  int Item(const char* label) {
    for (int item = 0; item < window_->TreeItemCount(); ++item)
      if (Shown(window_->TreeLabel(item)) == QString::fromUtf8(label)) return item;
    return -1;
  }
  void TreeMenu(int item, const QString& text) {
    const QModelIndex index = Model()->IndexOf(item);
    Tree()->scrollTo(index);
    emit Tree()->customContextMenuRequested(Tree()->visualRect(index).center());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QAction* action = FindAction(menu, text);
    QVERIFY2(action != nullptr, qPrintable(text));
    action->trigger();
    menu->close();
  }
  qoxa::textview::TextView* Source() { return Control<qoxa::textview::TextView>("JSON_源文本"); }
  QLineEdit* Find() { return Control<QLineEdit>("JSON_编辑框_查找"); }
  QString Notice() { return Control<QLabel>("状态提示")->text(); }
  // The labels of the rows the tree shows, in list order.
  QStringList RowLabels() {
    QStringList labels;
    const auto& rows = Model()->RowItems();
    std::string label;
    for (size_t item = 0; rows && item < rows->Size(); ++item) {
      rows->Label(item, label);
      labels << Shown(label);
    }
    return labels;
  }
  // Filters by `text` and waits for the walk to end.
  void Filter(const QString& text) {
    window_->Filter().SetFilterMode(true);
    Find()->setText(text);
    QTRY_VERIFY(!window_->Filter().Busy());
  }
};

// Library order lists names by the document's member tables ("a" before "b", "x" before "y");
// source order as written.
constexpr const char* kOrderDocument = R"({"b":1,"a":{"y":2,"x":3}})";

// A line break no longer ends the row: every control character has a visible symbol, while the
// label (what copies and find read) keeps the characters themselves.
void TreeFeaturesTest::rowsShowControlCharacters() {
  Import(R"({"a":"x\ny\tz\r\u0001\u007f\u2028w","b":"plain"})");
  const int item = 1;
  QCOMPARE(Shown(window_->TreeLabel(item)), QString::fromUtf8("a: “x\ny\tz\r\x01\x7f\u2028w”"));
  QCOMPARE(RowText(item), QString::fromUtf8("a: “x⏎y→z␍␁␡⏎w”"));
  QCOMPARE(RowText(2), QString::fromUtf8("b: “plain”"));
  QCOMPARE(Model()->IndexOf(item).data(Qt::ToolTipRole).toString(), Shown(window_->TreeLabel(item)));
}

// Arrays and objects show how many items they hold beside the label, in a colour of their own;
// the label, its copy and find know nothing of it.
void TreeFeaturesTest::countsBesideContainers() {
  Import(R"({"list":[1,2,3],"empty":{},"o":{"k":[]},"s":"[3]"})");
  struct Case {
    const char* label;
    const char* count;
  } cases[] = {
      {"对象", "{4}"},        {"list: 数组", "[3]"}, {"[0] 1", ""},
      {"empty: 对象", "{0}"}, {"k: 数组", "[0]"},    {"s: “[3]”", ""},
  };
  for (const Case& c : cases) {
    int item = 0;
    while (item < window_->TreeItemCount() && Shown(window_->TreeLabel(item)) != QString::fromUtf8(c.label)) ++item;
    QVERIFY2(item < window_->TreeItemCount(), c.label);
    const QModelIndex index = Model()->IndexOf(item);
    QCOMPARE(qoxa::qt::TreeRowDelegate::CountText(index), QString::fromUtf8(c.count));
    QCOMPARE(index.data().toString(), QString::fromUtf8(c.label));
  }
  // The row is wider by the count, so that it stands beside the label.
  QStyleOptionViewItem option;
  option.initFrom(Tree());
  const QModelIndex list = Model()->IndexOf(1);
  QVERIFY(Tree()->itemDelegate()->sizeHint(option, list).width() >
          QStyledItemDelegate().sizeHint(option, list).width());
  // Find looks at the labels only: "{4}" is in no label.
  Control<QLineEdit>("JSON_编辑框_查找")->setText(QStringLiteral("{4}"));
  QTest::mouseClick(Control<QPushButton>("寻找json文本"), Qt::LeftButton);
  QCOMPARE(window_->CurrentItem(), -1);
}

void TreeFeaturesTest::findWithoutMatchSaysSo() {
  Import(R"(["ab","b"])");
  auto* find = Control<QLineEdit>("JSON_编辑框_查找");
  auto* notice = Control<QLabel>("状态提示");
  find->setText(QStringLiteral("zz"));
  QTest::mouseClick(Control<QPushButton>("寻找json文本"), Qt::LeftButton);
  QCOMPARE(notice->text(), QStringLiteral("未找到"));
  QCOMPARE(window_->CurrentItem(), -1);
  find->setText(QStringLiteral("b"));
  QTest::mouseClick(Control<QPushButton>("寻找json文本"), Qt::LeftButton);
  QCOMPARE(window_->CurrentItem(), 1);
  QCOMPARE(notice->text(), QString());
}

// Switching the order lists the same items again: the current item, the path and value boxes and
// every label and path stay as they were; find walks the order shown.
void TreeFeaturesTest::memberOrderFromTheContextMenu() {
  Import(kOrderDocument);
  const QStringList library{"对象", "a: 对象", "x: 3", "y: 2", "b: 1"};
  QCOMPARE(Labels(), library);
  window_->SetCurrentItem(1);  // a: 对象, open
  window_->Expand(1);
  TreeMenu(1, QStringLiteral("源文本顺序"));
  QCOMPARE(window_->CurrentItem(), 2);
  QVERIFY(window_->IsExpanded(2));
  TreeMenu(2, QStringLiteral("库的顺序"));
  QCOMPARE(window_->CurrentItem(), 1);
  window_->SetCurrentItem(3);  // y: 2
  const std::string path = window_->Text(EditBox::Path);
  const std::string value = window_->Text(EditBox::Result);
  QCOMPARE(path, std::string("a.y"));

  TreeMenu(3, QStringLiteral("源文本顺序"));
  QCOMPARE(Labels(), QStringList({"对象", "b: 1", "a: 对象", "y: 2", "x: 3"}));
  QCOMPARE(window_->CurrentItem(), 3);
  QCOMPARE(Shown(window_->TreeLabel(window_->CurrentItem())), QStringLiteral("y: 2"));
  QCOMPARE(window_->Text(EditBox::Path), path);
  QCOMPARE(window_->Text(EditBox::Result), value);
  QCOMPARE(window_->Commands().PathTable().At(1), std::string("b"));
  QCOMPARE(window_->Commands().PathTable().At(4), std::string("a.x"));
  window_->SetCurrentItem(4);
  QCOMPARE(window_->Text(EditBox::Path), std::string("a.x"));
  QCOMPARE(window_->Text(EditBox::Result), std::string("3"));

  Control<QLineEdit>("JSON_编辑框_查找")->setText(QStringLiteral("1"));
  QTest::mouseClick(Control<QPushButton>("寻找json文本"), Qt::LeftButton);
  QCOMPARE(Shown(window_->TreeLabel(window_->CurrentItem())), QStringLiteral("b: 1"));
  QCOMPARE(window_->CurrentItem(), 1);

  TreeMenu(0, QStringLiteral("库的顺序"));
  QCOMPARE(Labels(), library);
  QCOMPARE(window_->CurrentItem(), 4);  // b: 1 again
}

// The choice is kept in the settings: the next window imports in that order.
void TreeFeaturesTest::memberOrderIsRemembered() {
  QTemporaryDir folder;
  QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  window_->UseSettings(&settings);
  Import(kOrderDocument);
  TreeMenu(0, QStringLiteral("源文本顺序"));
  CloseWindow();
  OpenWindow(true);
  window_->UseSettings(&settings);
  Import(kOrderDocument);
  QCOMPARE(Labels(), QStringList({"对象", "b: 1", "a: 对象", "y: 2", "x: 3"}));
  TreeMenu(0, QStringLiteral("库的顺序"));
  CloseWindow();
  OpenWindow(true);
  window_->UseSettings(&settings);
  Import(kOrderDocument);
  QCOMPARE(Labels().at(1), QStringLiteral("a: 对象"));
}

// 压缩为一行 from the source box's context menu and its key; text that is not JSON stays.
void TreeFeaturesTest::minifyFromTheContextMenuAndKey() {
  window_->SetText(EditBox::Source, Utf8ToGb18030("{\r\n  \"名\" : [ 1 , \"a b\" ]\r\n}"));
  const QPoint inside = Source()->viewport()->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, inside, Source()->viewport()->mapToGlobal(inside));
  QApplication::sendEvent(Source()->viewport(), &event);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  QVERIFY(menu != nullptr);
  QAction* minify = FindAction(menu, QStringLiteral("压缩为一行"));
  QVERIFY(minify != nullptr);
  QCOMPARE(minify->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
  QVERIFY(FindAction(menu, QStringLiteral("深色")) != nullptr);  // the settings menu is there too
  minify->trigger();
  menu->close();
  QCOMPARE(Shown(window_->Text(EditBox::Source)), QStringLiteral("{\"名\":[1,\"a b\"]}"));

  window_->SetText(EditBox::Source, "[ 1 , 2 ]");
  Source()->setFocus();
  QTest::keyClick(Source(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(window_->Text(EditBox::Source), std::string("[1,2]"));
}

// The dark theme darkens the window and both JSON boxes; the choice is kept, and light comes back.
void TreeFeaturesTest::darkThemeFromTheSettingsMenu() {
  QTemporaryDir folder;
  QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  window_->UseSettings(&settings);
  QVERIFY(!window_->DarkColours());  // the offscreen platform's palette is light
  Import("[1]");
  TreeMenu(0, QStringLiteral("深色"));
  QVERIFY(window_->DarkColours());
  for (const char* box : {"JSON_源文本", "json_结果编辑框"}) {
    auto* view = Control<qoxa::textview::TextView>(box);
    QVERIFY(view->DarkColours());
    QVERIFY(view->palette().color(QPalette::Base).lightness() < 64);
    QVERIFY(view->palette().color(QPalette::Text).lightness() > 160);
  }
  QCoreApplication::processEvents();
  QVERIFY(Tree()->palette().color(QPalette::Base).lightness() < 64);
  QCOMPARE(settings.value(QStringLiteral("view/theme")).toString(), QStringLiteral("dark"));
  CloseWindow();
  OpenWindow(true);
  window_->UseSettings(&settings);
  QVERIFY(window_->DarkColours());
  window_->ChooseTheme(qoxa::qt::ThemeChoice::System);
  QCoreApplication::processEvents();
  QVERIFY(!window_->DarkColours());
  QVERIFY(Source()->palette().color(QPalette::Base).lightness() > 200);
  QVERIFY(Tree()->palette().color(QPalette::Base).lightness() > 200);
}

constexpr const char* kFilterDocument =
    R"({"list":[{"name":"Alpha"},{"name":"beta"},{"name":"ALPHABET"}],"other":{"x":"gamma"}})";

// Only the matches and their ancestors are shown, all open, the matches marked; Enter and F3 go
// from match to match with their count in the status line; off, every item is back and the
// current item stays.
void TreeFeaturesTest::filterShowsMatchesWithTheirAncestors() {
  Import(kFilterDocument);
  QVERIFY(Find()->actions().contains(window_->Filter().FilterAction()));  // the funnel in the find box
  Filter(QStringLiteral("alpha"));
  QCOMPARE(RowLabels(),
           QStringList({"对象", "list: 数组", "[0] 对象", "name: “Alpha”", "[2] 对象", "name: “ALPHABET”"}));
  const int alpha = Item("name: “Alpha”");
  const int alphabet = Item("name: “ALPHABET”");
  QCOMPARE(window_->Filter().Matches(), std::vector<int32_t>({alpha, alphabet}));  // positions in the whole tree
  QVERIFY(Tree()->isExpanded(Model()->IndexOf(alphabet - 1)));
  const QModelIndex list = Model()->IndexOf(alpha - 2);
  QCOMPARE(Model()->rowCount(list), 2);  // of its three elements, the two that hold a match
  QCOMPARE(Model()->index(1, 0, list), Model()->IndexOf(alphabet - 1));
  QCOMPARE(qoxa::qt::TreeRowDelegate::CountText(list), QStringLiteral("[3]"));  // it still holds three
  QCOMPARE(Notice(), QStringLiteral("共 2 个"));
  window_->SetCurrentItem(alphabet);  // a click on a match counts too
  QCOMPARE(Notice(), QStringLiteral("第 2 / 2 个"));
  window_->SetCurrentItem(0);
  QCOMPARE(Notice(), QStringLiteral("共 2 个"));
  auto* delegate = qobject_cast<qoxa::qt::TreeRowDelegate*>(Tree()->itemDelegate());
  QVERIFY(delegate->Highlight().match(QStringLiteral("name: “ALPHABET”")).hasMatch());
  QVERIFY(!Tree()->grab().isNull());  // rows with their marks are drawn

  Find()->setFocus();
  QTest::keyClick(Find(), Qt::Key_Return);
  QCOMPARE(window_->CurrentItem(), alpha);
  QCOMPARE(window_->Text(EditBox::Path), std::string("list[0].name"));
  QCOMPARE(Notice(), QStringLiteral("第 1 / 2 个"));
  QTest::keyClick(Find(), Qt::Key_F3);
  QCOMPARE(window_->CurrentItem(), alphabet);
  QCOMPARE(Notice(), QStringLiteral("第 2 / 2 个"));
  QTest::keyClick(Find(), Qt::Key_F3);  // round to the first
  QCOMPARE(Notice(), QStringLiteral("第 1 / 2 个"));
  QTest::keyClick(Find(), Qt::Key_F3, Qt::ShiftModifier);
  QCOMPARE(window_->CurrentItem(), alphabet);

  Filter(QStringLiteral("nothing"));
  QCOMPARE(RowLabels(), QStringList());
  QCOMPARE(Notice(), QStringLiteral("未找到"));

  Filter(QStringLiteral("ALPHABET"));
  window_->Filter().SetFilterMode(false);
  QCOMPARE(RowLabels().size(), window_->TreeItemCount());
  QCOMPARE(window_->CurrentItem(), alphabet);
  QCOMPARE(window_->Text(EditBox::Path), std::string("list[2].name"));
  QCOMPARE(Notice(), QString());
}

void TreeFeaturesTest::filterOptionsCaseAndRegex() {
  Import(kFilterDocument);
  const int alpha = Item("name: “Alpha”"), beta = Item("name: “beta”"), alphabet = Item("name: “ALPHABET”");
  struct Case {
    const char* text;
    bool caseSensitive, regex;
    std::vector<int32_t> matches;
  } cases[] = {
      {"ALPHA", false, false, {alpha, alphabet}},
      {"ALPHA", true, false, {alphabet}},
      {"^name: “[ab]", false, true, {alpha, beta, alphabet}},
      {"^name: “[ab]", true, true, {beta}},
      {"gamma”$", false, true, {Item("x: “gamma”")}},
      {"a.p", false, false, {}},  // a dot is a dot without the option
  };
  for (const Case& c : cases) {
    window_->Filter().SetCaseSensitive(c.caseSensitive);
    window_->Filter().SetRegex(c.regex);
    Filter(QString::fromUtf8(c.text));
    std::vector<int32_t> expected = c.matches;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(window_->Filter().Matches(), expected);
  }
  window_->Filter().SetRegex(true);
  Find()->setText(QStringLiteral("(unclosed"));
  QTRY_COMPARE(Notice(), QStringLiteral("正则表达式有误"));
}

// A million items: the first rows are shown while the walk still goes on, and it ends with every
// match.
void TreeFeaturesTest::filterShowsFirstRowsWhileItWalks() {
  std::string source = "[";
  for (int i = 0; i < 1000000; ++i) source += i > 0 ? ",7" : "7";
  source += "]";
  window_->SetText(EditBox::Source, source);
  QTest::mouseClick(Control<QPushButton>("JSON解析_按钮_解析"), Qt::LeftButton);
  Find()->setText(QStringLiteral("7"));
  window_->Filter().SetFilterMode(true);  // starts at once, with one slice of the walk
  QVERIFY(Model()->RowItems() != Model()->Items());
  QVERIFY(window_->Filter().Walking());
  QVERIFY(Notice().endsWith(QStringLiteral("…")));
  QTRY_VERIFY_WITH_TIMEOUT(!window_->Filter().Walking(), 60000);
  QCOMPARE(window_->Filter().Matches().size(), size_t{1000000});
  QCOMPARE(Model()->RowItems()->Size(), size_t{1000001});
}

// Turned off, the filter shows the whole tree as it was before (what was open is open), with the
// current item shown.
void TreeFeaturesTest::filterOffGivesBackTheTreeAsItWas() {
  Import(kFilterDocument);
  const int other = Item("other: 对象");
  const int list = Item("list: 数组");
  window_->Expand(other);
  window_->SetCurrentItem(Item("name: “beta”"));
  Tree()->collapse(Model()->IndexOf(list));
  QVERIFY(!Tree()->isExpanded(Model()->IndexOf(list)));
  Filter(QStringLiteral("beta"));
  QCOMPARE(RowLabels(), QStringList({"对象", "list: 数组", "[1] 对象", "name: “beta”"}));
  window_->Filter().SetFilterMode(false);
  QCOMPARE(window_->CurrentItem(), Item("name: “beta”"));
  QVERIFY(window_->IsExpanded(other));
  QVERIFY(window_->IsExpanded(list));  // opened to show the current item
  QVERIFY(Tree()->visualRect(Model()->IndexOf(window_->CurrentItem())).isValid());
  QVERIFY(!window_->IsExpanded(Item("[0] 对象")));
}

// The walk goes on on a thread of its own: find next with no match known yet goes on when the
// walk finds one (the last item), the window answering meanwhile; a window closed while its filter
// walks goes without waiting for it.
void TreeFeaturesTest::filterWalksOnAThreadOfItsOwn() {
  std::string source = "[";
  for (int i = 0; i < 1000000; ++i) source += i > 0 ? ",7" : "7";
  source += R"(,"end"])";
  window_->SetText(EditBox::Source, source);
  QTest::mouseClick(Control<QPushButton>("JSON解析_按钮_解析"), Qt::LeftButton);
  Find()->setText(QStringLiteral("end"));
  window_->Filter().SetFilterMode(true);
  QVERIFY(window_->Filter().Walking());
  QVERIFY(window_->Filter().Matches().empty());
  QTest::keyClick(Find(), Qt::Key_Return);
  QCOMPARE(window_->CurrentItem(), -1);  // not found yet
  // The walk over a million items takes seconds in a sanitizer build on a busy machine.
  QTRY_COMPARE_WITH_TIMEOUT(window_->CurrentItem(), 1000001, 60000);
  QCOMPARE(RowLabels(), QStringList({"数组", "[1000000] “end”"}));
  QTRY_COMPARE_WITH_TIMEOUT(Notice(), QStringLiteral("第 1 / 1 个"), 60000);
  QVERIFY(!window_->Filter().Walking());
  QTest::keyClick(Find(), Qt::Key_F3, Qt::ShiftModifier);  // round to the same
  QCOMPARE(window_->CurrentItem(), 1000001);

  Find()->setText(QStringLiteral("7"));
  QTRY_VERIFY(window_->Filter().Active());  // the walk has just begun
  CloseWindow();
  OpenWindow(true);
  Import(kFilterDocument);
  Filter(QStringLiteral("alpha"));
  QCOMPARE(window_->Filter().Matches().size(), size_t{2});
}

QTEST_MAIN(TreeFeaturesTest)
#include "TreeFeaturesTest.moc"
