#pragma once
// The program's start: its arguments, Qt's own Chinese texts, and the window it opens.
#include <QString>
#include <QStringList>
#include <memory>

class QCoreApplication;
class QSettings;

namespace qoxa::qt {

class MainWindow;

// What the arguments ask for: a file to open, or (after --help, --version or a bad option, whose
// text is printed) to end at once with an exit code.
struct StartRequest {
  QString file;  // empty: the window opens empty
  bool endNow = false;
  int exitCode = 0;
};
StartRequest ReadArguments(const QStringList& arguments);

// Makes simplified Chinese the language of every standard text, whatever the system's language:
// the default locale, and the locale Qt reads from the environment for what its dialogs show (the
// file dialog's sizes "字节", dates "2026/12/13"). To be called before the application object is
// made, which reads the environment.
void UseChineseLocale();

// Installs Qt's own translations of its standard texts (context menus of the one-line boxes,
// dialog buttons, the file dialog) into simplified Chinese, the window's language, whatever the
// system's language. False when the system has no such translations (then they stay English).
bool InstallQtChineseTranslations(QCoreApplication& application);

// Creates and shows the window; with `settings` it comes back where and as large as it was last
// closed and opens files from the last folder (nullptr: nothing is kept). A requested file is
// loaded as a dropped file is, once the window is on screen.
std::unique_ptr<MainWindow> OpenMainWindow(const StartRequest& request, QSettings* settings);

}  // namespace qoxa::qt
