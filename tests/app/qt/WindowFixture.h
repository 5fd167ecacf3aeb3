#pragma once
// What the tests of the real window share: a fresh main window for each test function, its
// controls by object name, and a sample document. A test class derives from it and calls OpenWindow from its init()
// slot and CloseWindow from cleanup() (the fixture has no slots, so QtTest runs none of its own).
#include <QAction>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QTest>
#include <memory>
#include <string>

#include "app/qt/MainWindow.h"
#include "platform/CodePage.h"

namespace qoxa::qt::testing {

// A GB18030 text as the window shows it.
inline QString Shown(const std::string& gb) { return QString::fromStdString(platform::Gb18030ToUtf8(gb)); }

// The action of `menu` (or of one of its submenus) whose text starts with `text`.
inline QAction* FindAction(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text().startsWith(text)) return action;
    if (action->menu() != nullptr)
      if (QAction* inner = FindAction(action->menu(), text)) return inner;
  }
  return nullptr;
}

// A document of `items` list entries (about 130 bytes each) with Chinese text, escapes, an emoji,
// numbers of every form and some nesting, as GB18030.
inline std::string SampleDocument(int items) {
  std::string text = "{\"名称\":\"数据\\u4e2d\\n\",\"list\":[";
  for (int i = 0; i < items; ++i) {
    if (i > 0) text += ",";
    text += "{\"id\":" + std::to_string(i) +
            ",\"值\":[1.5e3,-0,true,null,\"😀\\\"x\\/\"],\"a b\":{\"深\":{\"k\":" + std::to_string(i * 7) + "}}}";
  }
  text += "],\"empty\":{},\"n\":12345678901234567890}";
  return platform::Utf8ToGb18030(text);
}

class WindowFixture : public QObject {
 protected:
  // Makes and shows a fresh window; with `active`, also waits until it has the focus.
  void OpenWindow(bool active = false) {
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    if (!active) return;
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }
  void CloseWindow() { window_.reset(); }

  template <typename T>
  T* Control(const char* name) const {
    return window_->findChild<T*>(QString::fromUtf8(name));
  }

  std::unique_ptr<MainWindow> window_;
};

}  // namespace qoxa::qt::testing
