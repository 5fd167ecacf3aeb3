// The status line below the result box on the offscreen platform: where it stands, the source
// text's facts, an error in red that marks its place and takes the caret there when clicked.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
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
using qoxa::app::StatusTone;
using qoxa::platform::Utf8ToGb18030;

class StatusLineTest : public qoxa::qt::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() { OpenWindow(); }
  void cleanup() { CloseWindow(); }

  void standsInTheBandBelowTheResultBox();
  void failedFormatIsLocated();
  void formatOfATextWithoutAValueKeepsIt();
  void engineThatCannotReadTheTextMarksTheErrorsPlace();

 private:
  // Clicks the button, closing the message box it may show.
  void ClickClosingMessages(const char* button) {
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    closer.start(10);
    QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
  }
};

void StatusLineTest::standsInTheBandBelowTheResultBox() {
  auto* status = Control<QWidget>("状态栏");
  QVERIFY(status != nullptr);
  QCOMPARE(status->geometry(), QRect(4, 587, 810, 20));
  QVERIFY(status->isVisible());
  QVERIFY(window_->rect().contains(status->geometry()));
  // It follows the bottom edge as the window grows.
  window_->resize(window_->size() + QSize(100, 90));
  QTRY_COMPARE(status->geometry(), QRect(4, 677, 910, 20));

  window_->SetText(EditBox::Source, "[1,\r\n2]\n");
  QTest::mouseClick(Control<QPushButton>("还原化"), Qt::LeftButton);  // a program write: "[1,2]\n"
  QCOMPARE(window_->Status().Part(StatusPart::Source), QStringLiteral("6 字节，2 行"));
  QCOMPARE(Control<QLabel>("状态信息")->text(), QStringLiteral("6 字节，2 行"));
  QTest::mouseClick(Control<QPushButton>("JSON解析_按钮_清空"), Qt::LeftButton);
  QCOMPARE(Control<QLabel>("状态信息")->text(), QString());

  // A notice longer than its room is cut, whole in its tooltip; the facts keep their room.
  window_->SetText(EditBox::Source, "[1]");
  QTest::mouseClick(Control<QPushButton>("还原化"), Qt::LeftButton);
  const QString longNotice = QString(300, QChar(0x957F));  // 长
  window_->SetStatus(StatusPart::Notice, Utf8ToGb18030(longNotice.toStdString()), StatusTone::Error);
  auto* notice = Control<QLabel>("状态提示");
  QVERIFY(notice->text().endsWith(QChar(0x2026)));
  QCOMPARE(notice->toolTip(), longNotice);
  QCOMPARE(Control<QLabel>("状态信息")->text(), QStringLiteral("3 字节，1 行"));
  QVERIFY(notice->geometry().right() < Control<QLabel>("状态信息")->geometry().left());
}

void StatusLineTest::failedFormatIsLocated() {
  // Line 2, after Chinese characters: the stray "}" is the error's place.
  const std::string text = Utf8ToGb18030("{\"名\":\"中文\",\n \"b\":[1,}");
  const size_t place = text.rfind('}');
  window_->SetText(EditBox::Source, text);
  ClickClosingMessages("JSON解析_按钮_格式化");
  QCOMPARE(window_->Text(EditBox::Source), text);  // unchanged
  auto* notice = Control<QLabel>("状态提示");
  QVERIFY(notice->text().startsWith(QStringLiteral("格式化失败：无法解析的内容(2:")));
  QCOMPARE(window_->Status().Tone(StatusPart::Notice), StatusTone::Error);
  QCOMPARE(notice->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  auto* source = Control<qoxa::textview::TextView>("JSON_源文本");
  QCOMPARE(source->MarkFrom(), place);
  QCOMPARE(source->MarkTo(), place + 1);

  QCOMPARE(source->CaretOffset(), size_t{0});
  QTest::mouseClick(notice, Qt::LeftButton);
  QCOMPARE(source->CaretOffset(), place);
  QCOMPARE(source->CaretLineColumn().line, size_t{1});

  // An edit ends the mark; a format that works clears the notice.
  window_->SetText(EditBox::Source, "[1]");
  QCOMPARE(source->MarkTo(), source->MarkFrom());
  ClickClosingMessages("JSON解析_按钮_格式化");
  QCOMPARE(notice->text(), QString());
}

void StatusLineTest::formatOfATextWithoutAValueKeepsIt() {
  const std::string text = "// c\n{\"a\":1}";  // the first value is a comment: nothing to write
  window_->SetText(EditBox::Source, text);
  ClickClosingMessages("JSON解析_按钮_格式化");
  QCOMPARE(window_->Text(EditBox::Source), text);
  QCOMPARE(Control<QLabel>("状态提示")->text(), QStringLiteral("格式化失败：文本以注释开头，其后没有读取任何值"));
  QCOMPARE(window_->Status().Tone(StatusPart::Notice), StatusTone::Error);
}

// A Mode's engine that cannot read the text: the place of the error is marked, as an import
// error is, and clicking another value leaves it there.
void StatusLineTest::engineThatCannotReadTheTextMarksTheErrorsPlace() {
  auto* source = Control<qoxa::textview::TextView>("JSON_源文本");
  struct Case {
    const char* text;
    size_t place;  // of the error the tree document found, or of the strict engine's
  };
  for (const Case& c : {Case{"[1,[2,3],\n x]", 11}, Case{"[1,[2,3],/*c*/4]", 9}}) {
    window_->SetChecked(qoxa::app::RadioButton::Hx, true);
    window_->SetText(EditBox::Source, c.text);
    QTest::mouseClick(Control<QPushButton>("JSON解析_按钮_解析"), Qt::LeftButton);
    for (int item : {3, 2}) {
      window_->SetCurrentItem(item);
      QVERIFY(Control<QLabel>("状态提示")->text().startsWith(QStringLiteral("彗星提示：非严谨的json格式，解析失败")));
      QCOMPARE(source->MarkFrom(), c.place);
      QCOMPARE(source->MarkTo(), c.place + 1);
    }
  }
}

QTEST_MAIN(StatusLineTest)
#include "StatusLineTest.moc"
