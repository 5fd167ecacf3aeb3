#pragma once
// The window's colours: light, dark, or those of the system's colour scheme, and the event that
// tells when the system's scheme changes.
#include <QObject>
#include <QPalette>
#include <functional>

namespace qoxa::qt {

enum class ThemeChoice { System, Light, Dark };

// The choice as settings keep it ("system", "light", "dark") and back (System for anything else).
const char* ThemeKey(ThemeChoice choice);
ThemeChoice ThemeFromKey(const QString& key);

// Whether the system asks for dark colours: its colour scheme where Qt reports one, else the
// lightness of the palette it gives the program.
bool SystemPrefersDark();
// The application's palette for the choice; answers whether the colours are dark.
bool ApplyTheme(ThemeChoice choice);
QPalette DarkPalette();

// Calls `changed` when the system's colour scheme or palette changes (not for the palettes the
// program sets itself).
class SystemThemeWatcher : public QObject {
 public:
  SystemThemeWatcher(QObject* parent, std::function<void()> changed);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> changed_;
};

}  // namespace qoxa::qt
