#pragma once
// The program's application object: Qt's, with the last exception boundary of the window's
// thread around every event it delivers. Commands have their own boundary (MainCommands::Run),
// which puts the window back as it was; this one catches what is thrown outside them (drawing the
// tree's labels, a key handled by a view) so that no exception ends the program: the event is
// dropped and the handler set by the window reports it.
#include <QApplication>
#include <functional>

#include "app/CommandStop.h"

namespace qoxa::qt {

class Application : public QApplication {
 public:
  Application(int& argc, char** argv) : QApplication(argc, argv) {}

  bool notify(QObject* receiver, QEvent* event) override;

  // Told of an exception that stopped an event's handling (the main window shows it).
  static void SetStopHandler(std::function<void(app::StopReason)> handler);
};

}  // namespace qoxa::qt
