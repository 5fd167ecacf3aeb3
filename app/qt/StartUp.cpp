#include "app/qt/StartUp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstring>
#include <utility>

#include "app/qt/MainWindow.h"

namespace qoxa::qt {

StartRequest ReadArguments(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("QOXA-JSON解析工具: 导入 JSON，查看取值路径与取到的值"));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("在源文本框中打开的 JSON 文件"),
                               QStringLiteral("[FILE]"));
  StartRequest request;
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
    request.endNow = true;
    request.exitCode = 2;
    return request;
  }
  if (parser.isSet(help) || parser.isSet(version)) {
    const QString text = parser.isSet(help) ? parser.helpText()
                                            : QCoreApplication::applicationName() + QLatin1Char(' ') +
                                                  QCoreApplication::applicationVersion() + QLatin1Char('\n');
    std::fputs(text.toLocal8Bit().constData(), stdout);
    request.endNow = true;
    return request;
  }
  // Of several files the first one is opened, as of several dropped files.
  const QStringList files = parser.positionalArguments();
  if (!files.isEmpty()) request.file = files.first();
  return request;
}

void UseChineseLocale() {
  // The system locale's categories: LC_ALL would override the ones set below, so its value becomes
  // the fallback (LANG) of the others instead. LANGUAGE decides the words of sizes, LC_TIME the
  // form of dates; number formats, the character encoding and the locale the jy worker's script
  // engine takes from LC_MESSAGES or LANG stay the user's.
  const QByteArray all = qgetenv("LC_ALL");
  if (!all.isEmpty()) {
    qputenv("LANG", all);
    qunsetenv("LC_ALL");
  }
  qputenv("LANGUAGE", "zh_CN");
  qputenv("LC_TIME", "zh_CN.UTF-8");
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
}

namespace {

// The texts of Qt's file type names that its Chinese translations lack (the file dialog's type
// column showed "Folder" among Chinese words).
class FileTypeNames : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (std::strcmp(context, "QAbstractFileIconProvider") != 0) return {};
    static const std::pair<const char*, const char*> names[] = {
        {"Folder", "文件夹"}, {"File", "文件"}, {"Drive", "驱动器"}, {"%1 File", "%1 文件"}};
    for (const auto& [english, chinese] : names) {
      if (std::strcmp(sourceText, english) == 0) return QString::fromUtf8(chinese);
    }
    return {};
  }
};

}  // namespace

bool InstallQtChineseTranslations(QCoreApplication& application) {
  QCoreApplication::installTranslator(new FileTypeNames(&application));
  auto* translator = new QTranslator(&application);
  if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

std::unique_ptr<MainWindow> OpenMainWindow(const StartRequest& request, QSettings* settings) {
  auto window = std::make_unique<MainWindow>();
  window->UseSettings(settings);
  window->show();
  if (!request.file.isEmpty()) {
    // Loaded from the message loop, so that the window is drawn before a large file is read.
    QTimer::singleShot(0, window.get(), [window = window.get(), file = request.file] { window->OpenFile(file); });
  }
  return window;
}

}  // namespace qoxa::qt
