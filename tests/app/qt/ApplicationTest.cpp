// The application object's last exception boundary: an event whose handler throws is dropped and
// reported (memory running out apart from any other exception), and the program goes on.
#include <QTest>
#include <new>
#include <optional>
#include <stdexcept>

#include "app/qt/Application.h"

using qoxa::app::StopReason;

namespace {

// A receiver whose event handling throws what it is told to.
class Thrower : public QObject {
 public:
  std::optional<StopReason> throws;
  int handled = 0;

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    ++handled;
    if (throws == StopReason::OutOfMemory) throw std::bad_alloc();
    if (throws == StopReason::Fault) throw std::runtime_error("fault");
    return true;
  }
};

}  // namespace

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void throwingHandlersAreStoppedAndReported() {
    std::optional<StopReason> reported;
    qoxa::qt::Application::SetStopHandler([&](StopReason reason) { reported = reason; });
    Thrower thrower;
    for (const std::optional<StopReason> throws :
         {std::optional<StopReason>(), std::optional(StopReason::OutOfMemory), std::optional(StopReason::Fault)}) {
      reported.reset();
      thrower.throws = throws;
      QEvent event(QEvent::User);
      QCOMPARE(QCoreApplication::sendEvent(&thrower, &event), !throws.has_value());
      QCOMPARE(reported, throws);
    }
    // A posted event goes the same way through the event loop.
    thrower.throws = StopReason::OutOfMemory;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(thrower.handled, 4);
    QCOMPARE(reported, std::optional(StopReason::OutOfMemory));
    qoxa::qt::Application::SetStopHandler(nullptr);
  }
};

int main(int argc, char** argv) {
  qoxa::qt::Application application(argc, argv);
  ApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
