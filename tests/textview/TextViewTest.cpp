// The text view as a user drives it, on the offscreen platform: keys, mouse, clipboard, input
// methods and scrolling, on texts whose lines are far longer than the view is wide.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>

#include "platform/CodePage.h"
#include "textview/TextView.h"

namespace qoxa::textview {
namespace {

std::string Gb(std::string_view utf8) { return platform::Utf8ToGb18030(utf8); }
QString Shown(std::string_view gb) { return QString::fromStdString(platform::Gb18030ToUtf8(gb)); }

// One line of minified JSON, about `bytes` long.
std::string OneLine(size_t bytes) {
  std::string text = "[";
  for (int i = 0; text.size() < bytes; ++i) text += "{\"id\":" + std::to_string(i) + ",\"名\":\"中文\\u4e2d\"},";
  text.back() = ']';
  return Gb(text);
}

class TextViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.resize(320, 200);
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(14);
    view_.setFont(font);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    view_.activateWindow();
    view_.setFocus();
  }
  // The caret's place on screen, as input methods see it.
  QRect CaretRect() { return view_.inputMethodQuery(Qt::ImCursorRectangle).toRect(); }
  bool CaretOnScreen() { return view_.viewport()->geometry().contains(CaretRect().center()); }

  TextView view_;
};

TEST_F(TextViewTest, TypingIntoTheMiddleOfALongLine) {
  const std::string text = OneLine(1 << 20);
  view_.SetText(text);
  const size_t middle = text.find(",", text.size() / 2) + 1;
  view_.SetSelection(middle, middle);
  EXPECT_TRUE(CaretOnScreen());
  QTest::keyClicks(&view_, "xy");
  QTest::keyClick(&view_, Qt::Key_Z);
  std::string expected = text;
  expected.insert(middle, "xyz");
  EXPECT_EQ(view_.Text(), expected);
  EXPECT_EQ(view_.CaretOffset(), middle + 3);
  EXPECT_TRUE(CaretOnScreen());
  QTest::keyClick(&view_, Qt::Key_Backspace);
  QTest::keyClick(&view_, Qt::Key_Left);
  QTest::keyClick(&view_, Qt::Key_Delete);
  expected.erase(middle + 1, 2);
  EXPECT_EQ(view_.Text(), expected);
  EXPECT_EQ(view_.CaretOffset(), middle + 1);
}

TEST_F(TextViewTest, SelectionByMouseAndCopyAcrossARowBreak) {
  const std::string text = OneLine(20000);
  view_.SetText(text);
  const int row = view_.fontMetrics().height();
  QTest::mousePress(view_.viewport(), Qt::LeftButton, {}, QPoint(6, row / 2));
  QMouseEvent move(QEvent::MouseMove, QPointF(150, row * 1.5), view_.viewport()->mapToGlobal(QPointF(150, row * 1.5)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view_.viewport(), &move);
  QTest::mouseRelease(view_.viewport(), Qt::LeftButton, {}, QPoint(150, row * 3 / 2));
  EXPECT_EQ(view_.SelectionStart(), 0u);
  const QString selected = Shown(view_.SelectedText());
  // The selection runs from the first row into the second.
  EXPECT_GT(QFontMetricsF(view_.font()).horizontalAdvance(selected), view_.viewport()->width());
  QTest::keyClick(&view_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), selected);
  EXPECT_EQ(Shown(text.substr(0, view_.SelectionEnd())), selected);
}

// A press inside the selection may start dragging the text out; released where it was pressed,
// it is a click: the caret goes there and the selection ends.
TEST_F(TextViewTest, ClickInsideTheSelectionPlacesTheCaret) {
  view_.SetText(std::string_view("[1234567890]"));
  const int y = view_.fontMetrics().height() / 2;
  const int x = view_.fontMetrics().horizontalAdvance(QStringLiteral("[12345")) + 4;
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, QPoint(x, y));
  const size_t clicked = view_.CaretOffset();
  ASSERT_GT(clicked, 1u);
  view_.SetSelection(1, 11);
  QTest::mousePress(view_.viewport(), Qt::LeftButton, {}, QPoint(x, y));
  EXPECT_EQ(view_.SelectedText(), "1234567890");  // a drag may still begin
  QTest::mouseRelease(view_.viewport(), Qt::LeftButton, {}, QPoint(x, y));
  EXPECT_FALSE(view_.HasSelection());
  EXPECT_EQ(view_.CaretOffset(), clicked);
}

TEST_F(TextViewTest, InputMethodComposesAtTheCaretAndCommitsChinese) {
  view_.SetText(Gb("{\"a\":\"\"}"));
  view_.SetSelection(6, 6);
  QInputMethodEvent compose(QStringLiteral("zhong'wen"), {{QInputMethodEvent::Cursor, 9, 1, {}}});
  QApplication::sendEvent(&view_, &compose);
  EXPECT_EQ(view_.Text(), Gb("{\"a\":\"\"}"));  // what is being composed is not yet text
  const QRect composing = CaretRect();
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("中文"));
  QApplication::sendEvent(&view_, &commit);
  EXPECT_EQ(view_.Text(), Gb("{\"a\":\"中文\"}"));
  EXPECT_EQ(view_.CaretOffset(), 10u);
  EXPECT_EQ(view_.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("{\"a\":\"中文\"}"));
  EXPECT_EQ(view_.inputMethodQuery(Qt::ImCursorPosition).toInt(), 8);
  EXPECT_GT(CaretRect().x(), composing.x() - 200);  // still a place inside the view
  EXPECT_TRUE(CaretOnScreen());
}

TEST_F(TextViewTest, PasteAndCopyKeepEveryByte) {
  const std::string cases[] = {
      "a\r\nb\rc\nd\r\n\r\n中文 😀 𠀀 ’ é\t\x01",  // every line end, kept as it is
      platform::Gb18030ToUtf8(OneLine(100000)),   // one long line
  };
  for (const std::string& utf8 : cases) {
    view_.SetText(std::string_view("x"));
    QTest::keyClick(&view_, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QString::fromStdString(utf8));
    QTest::keyClick(&view_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view_.Text(), Gb(utf8));
    EXPECT_EQ(view_.CaretOffset(), view_.Length());
    EXPECT_TRUE(CaretOnScreen());
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&view_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(utf8));
  }
}

TEST_F(TextViewTest, KeysMoveTheCaretOverCharactersAndLines) {
  view_.SetText(Gb("ab\r\n中文😀\r\nxyz"));  // bytes: a b CR LF [2][2][4] CR LF x y z
  struct Step {
    int key;
    Qt::KeyboardModifiers modifiers;
    size_t caret;
    size_t anchor;
  };
  const Step steps[] = {
      {Qt::Key_Right, {}, 1, 1},
      {Qt::Key_Right, {}, 2, 2},
      {Qt::Key_Right, {}, 4, 4},  // over CR LF at once
      {Qt::Key_Right, Qt::ShiftModifier, 6, 4},
      {Qt::Key_End, Qt::ShiftModifier, 12, 4},
      {Qt::Key_Down, {}, 17, 17},  // the next line is shorter: its end
      {Qt::Key_Home, {}, 14, 14},
      {Qt::Key_Left, {}, 12, 12},  // back over CR LF
      {Qt::Key_Left, {}, 8, 8},    // over the four-byte character
      {Qt::Key_Up, Qt::ShiftModifier, 2, 8},
      {Qt::Key_End, Qt::ControlModifier, 17, 17},
      {Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, 0, 17},
      {Qt::Key_A, Qt::ControlModifier, 17, 0},
  };
  for (const Step& step : steps) {
    QTest::keyClick(&view_, static_cast<Qt::Key>(step.key), step.modifiers);
    EXPECT_EQ(view_.CaretOffset(), step.caret) << "key " << step.key;
    EXPECT_EQ(view_.AnchorOffset(), step.anchor) << "key " << step.key;
  }
  EXPECT_EQ(view_.CaretLineColumn().line, 2u);
  EXPECT_EQ(view_.CaretLineColumn().column, 3u);
  EXPECT_EQ(view_.OffsetOf({1, 2}), 8u);
}

TEST_F(TextViewTest, DoubleClickSelectsAWord) {
  view_.SetText(Gb("{\"name\":\"数据value\"}"));
  // Find the x of a character of the value by clicking along the row.
  const int y = view_.fontMetrics().height() / 2;
  for (int x = 4; x < view_.viewport()->width(); x += 3) {
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, QPoint(x, y));
    if (view_.CaretOffset() > 12) {
      QTest::mouseDClick(view_.viewport(), Qt::LeftButton, {}, QPoint(x, y));
      break;
    }
  }
  EXPECT_EQ(view_.SelectedText(), Gb("数据value"));
}

TEST_F(TextViewTest, UndoAndRedoByKeys) {
  view_.SetText(std::string_view("[1]"));
  view_.SetSelection(2, 2);
  QTest::keyClicks(&view_, ",2");
  QTest::keyClick(&view_, Qt::Key_Return);
  EXPECT_EQ(view_.Text(), "[1,2\n]");  // the text's line end, LF when it has none yet
  QTest::keyClick(&view_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view_.Text(), "[1,2]");
  QTest::keyClick(&view_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view_.Text(), "[1]");
  EXPECT_EQ(view_.CaretOffset(), 2u);
  QTest::keyClick(&view_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view_.Text(), "[1,2]");
}

// A line of millions of characters scrolls from its start to its end and back, each step showing
// the part of the line the scroll bar points at.
TEST_F(TextViewTest, ScrollBarReachesBothEndsOfAVeryLongLine) {
  const std::string text = OneLine(8 << 20);
  view_.SetText(text);
  QScrollBar* bar = view_.verticalScrollBar();
  size_t previous = 0;
  for (int step = 1; step <= 20; ++step) {
    bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * step / 20));
    view_.viewport()->repaint();
    ASSERT_GT(view_.TopOffset(), previous);
    previous = view_.TopOffset();
  }
  EXPECT_GT(view_.TopOffset(), text.size() - 2000);  // the last rows fill the view
  QTest::keyClick(&view_, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(view_.CaretOffset(), text.size());
  EXPECT_TRUE(CaretOnScreen());
  QTest::keyClick(&view_, Qt::Key_PageUp);
  EXPECT_LT(view_.TopOffset(), previous);
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(view_.TopOffset(), 0u);
  QWheelEvent wheel(QPointF(10, 10), view_.viewport()->mapToGlobal(QPointF(10, 10)), {}, {0, -240}, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view_.viewport(), &wheel);
  EXPECT_GT(view_.TopOffset(), 0u);
}

// A jump far into a long line is drawn at once without colours; once the lexer has caught up in
// the background, the rows have the colours they get when the line is lexed a little at a time
// by paints while scrolling there.
TEST_F(TextViewTest, FarPlaceGetsTheColoursOfScrollingThere) {
  const std::string text = OneLine(12 << 20);
  const size_t far = text.size() * 3 / 4;
  const auto image = [](TextView& view) { return view.viewport()->grab().toImage(); };

  TextView scrolled;
  scrolled.resize(view_.size());
  scrolled.setFont(view_.font());
  scrolled.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&scrolled));
  scrolled.SetText(text);
  for (size_t at = 1 << 20; at < far; at += 1 << 20) {
    scrolled.ScrollToShow(at);
    image(scrolled);  // each paint lexes up to its rows
  }
  scrolled.ScrollToShow(far);
  const QImage coloured = image(scrolled);

  view_.SetText(text);
  view_.ScrollToShow(far);
  ASSERT_EQ(view_.TopOffset(), scrolled.TopOffset());
  EXPECT_NE(image(view_), coloured);  // drawn before the lexer got there
  EXPECT_TRUE(QTest::qWaitFor([&] { return image(view_) == coloured; }, 20000));
}

// A program's edit keeps the caret on its text and the rows on screen where they were.
TEST_F(TextViewTest, ProgramEditKeepsCaretAndScroll) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "\"line " + std::to_string(i) + "\\u4e2d\",\n";
  view_.SetText(text);
  const size_t line150 = text.find("line 150");
  view_.SetSelection(line150, line150);
  const size_t top = view_.TopOffset();
  const QRect caret = CaretRect();
  const size_t escape = text.find("\\u4e2d");  // on the first line, far above the view
  view_.ReplaceRange(escape, escape + 6, Gb("中"));
  EXPECT_EQ(view_.CaretOffset(), line150 - 4);
  EXPECT_EQ(view_.TopOffset(), top - 4);
  EXPECT_EQ(CaretRect(), caret);
  view_.ReplaceRange(line150 - 5, line150 + 2, "X", [](size_t) { return size_t{0}; });
  EXPECT_EQ(view_.CaretOffset(), line150 - 5);  // mapped inside, then kept inside the new text
}

TEST_F(TextViewTest, ContextMenuSpeaksChineseAndActs) {
  view_.SetText(std::string_view("[1,2]"));
  view_.SetSelection(1, 2);
  std::unique_ptr<QMenu> menu(view_.CreateContextMenu(nullptr));
  QStringList texts;
  QAction* selectAll = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    texts << action->text();
    if (action->text().startsWith(QStringLiteral("全选"))) selectAll = action;
  }
  EXPECT_EQ(texts, QStringList({QStringLiteral("撤销(&U)"), QStringLiteral("重做(&R)"), QStringLiteral("剪切(&T)"),
                                QStringLiteral("复制(&C)"), QStringLiteral("粘贴(&P)"), QStringLiteral("删除(&D)"),
                                QStringLiteral("全选(&A)")}));
  EXPECT_FALSE(menu->actions().first()->isEnabled());  // nothing to undo yet
  ASSERT_NE(selectAll, nullptr);
  selectAll->trigger();
  EXPECT_EQ(view_.SelectedText(), "[1,2]");
}

// The source box takes Ctrl+Z for itself: its menu must not offer Ctrl+Z for undo, which
// would not undo there; the entry still undoes.
TEST_F(TextViewTest, ContextMenuShowsNoKeyTheOwnerTakes) {
  view_.SetText(std::string_view("[1,2]"));
  view_.SetSelection(1, 2);
  view_.DeleteSelection();
  const QKeySequence ctrlZ(Qt::CTRL | Qt::Key_Z);
  std::unique_ptr<QMenu> before(view_.CreateContextMenu(nullptr));
  EXPECT_EQ(before->actions().first()->shortcut(), QKeySequence::keyBindings(QKeySequence::Undo).value(0));
  view_.SetKeysTakenByOwner({ctrlZ});
  std::unique_ptr<QMenu> menu(view_.CreateContextMenu(nullptr));
  QAction* undo = menu->actions().first();
  EXPECT_NE(undo->shortcut(), ctrlZ);
  ASSERT_TRUE(undo->isEnabled());
  undo->trigger();
  EXPECT_EQ(view_.Text(), "[1,2]");
}

TEST_F(TextViewTest, DroppedTextIsInsertedWhereItFalls) {
  view_.SetText(std::string_view("[]"));
  QMimeData mime;
  mime.setText(QStringLiteral("\"中\""));
  const QPointF far(view_.viewport()->width() - 5, 5);  // after the end of the row: before the line's end
  QDragEnterEvent enter(far.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view_.viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(far, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view_.viewport(), &drop);
  EXPECT_EQ(view_.Text(), Gb("[]\"中\""));
}

}  // namespace
}  // namespace qoxa::textview
