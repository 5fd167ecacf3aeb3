#include "app/qt/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QStyleHints>
#include <QWidget>

namespace qoxa::qt {
namespace {

// The palette the system gave the program, kept before the program sets one of its own.
QPalette& SystemPalette() {
  static QPalette palette = QApplication::palette();
  return palette;
}

bool paletteSet = false;  // the program has set a palette of its own: the system's is the one kept

}  // namespace

const char* ThemeKey(ThemeChoice choice) {
  switch (choice) {
    case ThemeChoice::Light: return "light";
    case ThemeChoice::Dark: return "dark";
    case ThemeChoice::System: break;
  }
  return "system";
}

ThemeChoice ThemeFromKey(const QString& key) {
  if (key == QLatin1String("light")) return ThemeChoice::Light;
  if (key == QLatin1String("dark")) return ThemeChoice::Dark;
  return ThemeChoice::System;
}

bool SystemPrefersDark() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme();
  if (scheme != Qt::ColorScheme::Unknown) return scheme == Qt::ColorScheme::Dark;
#endif
  const QPalette& system = SystemPalette();
  return system.color(QPalette::Window).lightness() < system.color(QPalette::WindowText).lightness();
}

QPalette DarkPalette() {
  QPalette dark;
  const QColor window(0x2B, 0x2B, 0x2B), base(0x1E, 0x1E, 0x1E), text(0xE0, 0xE0, 0xE0);
  const QColor disabled(0x80, 0x80, 0x80);
  dark.setColor(QPalette::Window, window);
  dark.setColor(QPalette::WindowText, text);
  dark.setColor(QPalette::Base, base);
  dark.setColor(QPalette::AlternateBase, window);
  dark.setColor(QPalette::ToolTipBase, QColor(0x3C, 0x3C, 0x3C));
  dark.setColor(QPalette::ToolTipText, text);
  dark.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
  dark.setColor(QPalette::Text, text);
  dark.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
  dark.setColor(QPalette::ButtonText, text);
  dark.setColor(QPalette::BrightText, QColor(0xFF, 0x6B, 0x6B));
  dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
  dark.setColor(QPalette::Midlight, QColor(0x44, 0x44, 0x44));
  dark.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
  dark.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
  dark.setColor(QPalette::Highlight, QColor(0x26, 0x4F, 0x78));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  dark.setColor(QPalette::Link, QColor(0x4E, 0xA1, 0xF3));
  dark.setColor(QPalette::LinkVisited, QColor(0xB0, 0x8C, 0xF0));
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    dark.setColor(QPalette::Disabled, role, disabled);
  }
  return dark;
}

bool ApplyTheme(ThemeChoice choice) {
  const QPalette system = SystemPalette();  // kept before the first change
  const bool dark = choice == ThemeChoice::Dark || (choice == ThemeChoice::System && SystemPrefersDark());
  // The system's own palette stands while it is the one asked for: a dark system palette is used
  // as it is; a light system gets the program's dark palette only when dark is chosen.
  const QPalette wanted = choice == ThemeChoice::Dark || (dark && choice == ThemeChoice::System &&
                                                          system.color(QPalette::Window).lightness() >= 128)
                              ? DarkPalette()
                              : system;
  if (QApplication::palette() != wanted) {
    paletteSet = true;
    QApplication::setPalette(wanted);
  }
  return dark;
}

SystemThemeWatcher::SystemThemeWatcher(QObject* parent, std::function<void()> changed)
    : QObject(parent), changed_(std::move(changed)) {
  SystemPalette();
  qApp->installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, [this] { changed_(); });
#endif
}

bool SystemThemeWatcher::eventFilter(QObject* watched, QEvent* event) {
  // The system's theme changed: the event comes to each window.
  if (event->type() == QEvent::ThemeChange && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
    // The system's new palette replaces the one kept, as long as the program has set none.
    if (!paletteSet) SystemPalette() = QApplication::palette();
    changed_();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qoxa::qt
