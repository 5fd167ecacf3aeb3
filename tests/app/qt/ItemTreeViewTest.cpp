// The tree view alone over a tree model on the offscreen platform: rows under one another where
// the mouse finds them, arrows, double clicks and keys opening and closing items, a hidden item
// brought into view with the items above it opened, and a new model starting closed again.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <memory>
#include <string>

#include "app/TreeImport.h"
#include "app/qt/ItemTreeView.h"
#include "app/qt/TreeModel.h"
#include "platform/CodePage.h"

using qoxa::qt::ItemTreeView;
using qoxa::qt::TreeModel;

class ItemTreeViewTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup() { view_.reset(); }

  void rowsStandWhereTheMouseFindsThem();
  void mouseAndKeysOpenAndClose();
  void hiddenItemIsBroughtIntoView();
  void newItemsStartClosed();

 private:
  void Load(const std::string& utf8) {
    model_->Load(qoxa::app::ComputeTreeItems(qoxa::platform::Utf8ToGb18030(utf8), qoxa::app::Mode::Jy));
  }
  QModelIndex Item(int position) const { return model_->IndexOf(position); }
  // The shown rows, top to bottom, as the mouse finds them.
  QList<int> ShownItems() const {
    QList<int> items;
    for (int y = view_->visualRect(Item(0)).top(); y < view_->viewport()->height(); y += RowHeight()) {
      const int item = model_->PositionOf(view_->indexAt(QPoint(5, y + 1)));
      if (item < 0) break;
      items.push_back(item);
    }
    return items;
  }
  int RowHeight() const { return view_->visualRect(Item(0)).height(); }
  // Where the item's branch arrow is drawn: just left of its label.
  QPoint ArrowOf(int item) const {
    const QRect label = view_->visualRect(Item(item));
    return {label.left() - 6, label.center().y()};
  }
  void Click(QPoint point) { QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, point); }

  bool quiet_ = false;
  std::unique_ptr<ItemTreeView> view_;
  TreeModel* model_ = nullptr;  // owned by the view
};

// Items (list order): 0 root {…}, 1 "a" [2 1, 3 [4 2, 5 3]], 6 "b" {7 "c" 4}, 8 "d" 5.
const char* const kDocument = R"({"a":[1,[2,3]],"b":{"c":4},"d":5})";

void ItemTreeViewTest::init() {
  view_ = std::make_unique<ItemTreeView>(nullptr, quiet_);
  model_ = new TreeModel(view_.get());
  view_->setModel(model_);
  view_->resize(300, 200);
  view_->show();
  QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
  Load(kDocument);
}

void ItemTreeViewTest::rowsStandWhereTheMouseFindsThem() {
  QCOMPARE(ShownItems(), QList<int>{0});
  view_->SetExpandedBelow(Item(0), true);
  QCOMPARE(ShownItems(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  for (int item = 0; item < 9; ++item) {
    const QRect rect = view_->visualRect(Item(item));
    QCOMPARE(rect.top(), item * RowHeight());
    QCOMPARE(view_->indexAt(rect.center()), Item(item));
    QVERIFY(rect.width() > 0);
  }
  // Each level one indentation further in.
  QVERIFY(view_->visualRect(Item(4)).left() > view_->visualRect(Item(3)).left());
  QCOMPARE(view_->visualRect(Item(3)).left(), view_->visualRect(Item(2)).left());
  QCOMPARE(view_->visualRect(Item(6)).left(), view_->visualRect(Item(1)).left());
  QVERIFY(!view_->indexAt(QPoint(5, 9 * RowHeight() + 1)).isValid());

  // Drawn where they stand: the first dark pixel of a row (an arrow or the label's first letter).
  const QImage image = view_->viewport()->grab().toImage();
  const auto firstInk = [&](int item) {
    const QRect row = view_->visualRect(Item(item));
    for (int x = 0; x < image.width(); ++x)
      for (int y = row.top(); y <= row.bottom(); ++y)
        if (qGray(image.pixel(x, y)) < 128) return x;
    return -1;
  };
  QVERIFY(firstInk(1) >= 0);
  QCOMPARE(firstInk(6), firstInk(1));  // open containers one level down, one after a deeper stretch
  QCOMPARE(firstInk(4) - firstInk(2), view_->visualRect(Item(4)).left() - view_->visualRect(Item(2)).left());
}

void ItemTreeViewTest::mouseAndKeysOpenAndClose() {
  // The arrow opens the root without choosing an item.
  Click(ArrowOf(0));
  QCOMPARE(ShownItems(), (QList<int>{0, 1, 6, 8}));
  QVERIFY(!view_->currentIndex().isValid());
  Click(view_->visualRect(Item(1)).center());
  QCOMPARE(view_->currentIndex(), Item(1));
  QVERIFY(view_->selectionModel()->isSelected(Item(1)));

  QTest::keyClick(view_.get(), Qt::Key_Right);  // opens "a"
  QCOMPARE(ShownItems(), (QList<int>{0, 1, 2, 3, 6, 8}));
  QCOMPARE(view_->currentIndex(), Item(1));
  QTest::keyClick(view_.get(), Qt::Key_Right);  // to its first child
  QCOMPARE(view_->currentIndex(), Item(2));
  QTest::keyClick(view_.get(), Qt::Key_Down);
  QTest::keyClick(view_.get(), Qt::Key_Asterisk);  // everything below [1]
  QCOMPARE(ShownItems(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 8}));
  QTest::keyClick(view_.get(), Qt::Key_Left);  // closes [1]
  QCOMPARE(ShownItems(), (QList<int>{0, 1, 2, 3, 6, 8}));
  QTest::keyClick(view_.get(), Qt::Key_Left);  // to its parent
  QCOMPARE(view_->currentIndex(), Item(1));
  QTest::keyClick(view_.get(), Qt::Key_Minus);
  QCOMPARE(ShownItems(), (QList<int>{0, 1, 6, 8}));
  QTest::keyClick(view_.get(), Qt::Key_End);
  QCOMPARE(view_->currentIndex(), Item(8));

  // A double click on a label opens it, another closes it; the arrow closes the root.
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, view_->visualRect(Item(6)).center());
  QCOMPARE(view_->currentIndex(), Item(6));
  QCOMPARE(ShownItems(), (QList<int>{0, 1, 6, 7, 8}));
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, view_->visualRect(Item(6)).center());
  QCOMPARE(ShownItems(), (QList<int>{0, 1, 6, 8}));
  Click(ArrowOf(0));
  QCOMPARE(ShownItems(), QList<int>{0});
  QVERIFY(view_->isExpanded(Item(1)) == false && view_->isExpanded(Item(0)) == false);

  // Typing picks the next row whose label starts with the letters.
  view_->expand(Item(0));
  view_->setCurrentIndex(Item(0));
  QTest::keyClicks(view_.get(), "d");
  QCOMPARE(view_->currentIndex(), Item(8));
}

// Deep and wide: an item far below, under closed items, comes into view with every item above it
// open; the keys then reach the last row.
void ItemTreeViewTest::hiddenItemIsBroughtIntoView() {
  std::string document = "[";
  for (int i = 0; i < 3000; ++i) document += std::to_string(i) + ",";
  for (int level = 0; level < 200; ++level) document += "[0,";
  document += "\"deepest\"";
  for (int level = 0; level < 200; ++level) document += "]";
  document += "]";
  Load(document);
  const int deepest = model_->ItemCount() - 1;
  view_->scrollTo(Item(deepest));
  QVERIFY(view_->viewport()->rect().contains(view_->visualRect(Item(deepest)).topLeft()));
  for (QModelIndex above = Item(deepest).parent(); above.isValid(); above = above.parent())
    QVERIFY(view_->isExpanded(above));
  QCOMPARE(view_->indexAt(view_->visualRect(Item(deepest)).center()), Item(deepest));

  view_->setCurrentIndex(Item(1));
  QTest::keyClick(view_.get(), Qt::Key_PageDown);
  QVERIFY(model_->PositionOf(view_->currentIndex()) > 5);
  QTest::keyClick(view_.get(), Qt::Key_End);
  QCOMPARE(view_->currentIndex(), Item(deepest));
  QVERIFY(view_->viewport()->rect().contains(view_->visualRect(Item(deepest))));
  view_->scrollToTop();
  QCOMPARE(view_->indexAt(QPoint(5, 1)), Item(0));
}

void ItemTreeViewTest::newItemsStartClosed() {
  view_->SetExpandedBelow(Item(0), true);
  view_->scrollTo(Item(8));
  Load(R"([1,[2]])");
  QVERIFY(!view_->isExpanded(Item(0)));
  QCOMPARE(ShownItems(), QList<int>{0});
  view_->expand(Item(0));
  QCOMPARE(ShownItems(), (QList<int>{0, 1, 2}));
  model_->Clear();
  QVERIFY(!view_->indexAt(QPoint(5, 1)).isValid());
}

QTEST_MAIN(ItemTreeViewTest)
#include "ItemTreeViewTest.moc"
