// The program's entry: the window (with the commands it owns) and the message loop.
//   qoxa-json [FILE]   opens the window, with FILE in the source box as if it had been dropped there
#include <QSettings>

#include "app/qt/Application.h"
#include "app/qt/MainWindow.h"
#include "app/qt/StartUp.h"
#include "platform/HeapReuse.h"

int main(int argc, char* argv[]) {
  qoxa::platform::KeepFreedMemoryForReuse();
  qoxa::qt::UseChineseLocale();
  qoxa::qt::Application application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("qoxa-json"));
  QApplication::setOrganizationName(QStringLiteral("qoxa-json"));
  QApplication::setApplicationVersion(QStringLiteral(QOXA_VERSION));
  const qoxa::qt::StartRequest request = qoxa::qt::ReadArguments(QApplication::arguments());
  if (request.endNow) return request.exitCode;
  qoxa::qt::InstallQtChineseTranslations(application);
  QSettings settings;  // ~/.config/qoxa-json/qoxa-json.conf: the last folder, the window's place and size
  {
    // The commands create the program-wide objects first, then the window builds its controls
    // and runs the window-created step; closing the window ends the loop, and destroying the
    // window releases the program-wide objects.
    const auto window = qoxa::qt::OpenMainWindow(request, &settings);
    qoxa::qt::Application::SetStopHandler([window = window.get()](qoxa::app::StopReason reason) {
      window->Commands().ReportStopped(qoxa::app::Command::Display, reason);
    });
    application.exec();
    qoxa::qt::Application::SetStopHandler(nullptr);
  }
  return 0;
}
