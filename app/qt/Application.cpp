/*
 * Wraps Qt's event delivery so that an exception thrown while an event is handled is caught, the
 * event is dropped, and the handler set by SetStopHandler is told why.
 */
#include "app/qt/Application.h"

#include <new>
#include <utility>

namespace qoxa::qt {
namespace {

std::function<void(app::StopReason)>& StopHandler() {
  static std::function<void(app::StopReason)> handler;
  return handler;
}

}  // namespace

void Application::SetStopHandler(std::function<void(app::StopReason)> handler) { StopHandler() = std::move(handler); }

bool Application::notify(QObject* receiver, QEvent* event) {
  app::StopReason reason = app::StopReason::Fault;
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    reason = app::StopReason::OutOfMemory;
  } catch (...) {
    reason = app::StopReason::Fault;
  }
  // An exception from the handler itself is swallowed too, so none leaves notify.
  try {
    if (StopHandler()) StopHandler()(reason);
  } catch (...) {
  }
  return false;
}

}  // namespace qoxa::qt
