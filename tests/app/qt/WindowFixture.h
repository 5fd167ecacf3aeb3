#pragma once
// What the tests of the real window share: a fresh main window for each test function and its
// controls by object name. A test class derives from it and calls OpenWindow from its init()
// slot and CloseWindow from cleanup() (the fixture has no slots, so QtTest runs none of its own).
#include <QObject>
#include <QTest>
#include <memory>

#include "app/qt/MainWindow.h"

namespace qoxa::qt::testing {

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
