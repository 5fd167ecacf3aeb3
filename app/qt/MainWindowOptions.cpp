// The window's view options, kept between runs: the tree's member order and the colours (light,
// dark or the system's), chosen in the context menus.
#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>

#include "app/qt/MainWindow.h"
#include "app/qt/Theme.h"
#include "app/qt/TreeFilterControl.h"
#include "textview/TextView.h"

namespace qoxa::qt {
namespace {
constexpr auto kMemberOrderKey = "tree/memberOrder";
constexpr auto kThemeKey = "view/theme";

// A submenu of choices, one checked; `choose` runs with the choice picked.
template <typename Choice, typename Choose>
void AddChoices(QMenu* menu, std::initializer_list<std::pair<const char*, Choice>> choices, Choice current,
                QObject* receiver, Choose choose) {
  auto* group = new QActionGroup(menu);
  for (const auto& [text, choice] : choices) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setCheckable(true);
    action->setChecked(choice == current);
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, receiver, [choose, choice = choice] { choose(choice); });
  }
}
}  // namespace

void MainWindow::InitViewOptions() {
  new SystemThemeWatcher(this, [this] {
    if (theme_ == ThemeChoice::System) ApplyColours();
  });
  ApplyColours();
}

void MainWindow::RestoreViewOptions() {
  if (settings_ == nullptr) return;
  const bool source = settings_->value(QLatin1String(kMemberOrderKey)).toString() == QLatin1String("source");
  const app::MemberOrder order = source ? app::MemberOrder::Source : app::MemberOrder::Library;
  Dispatch(app::Command::MemberOrder, [this, order] { commands_->OnMemberOrderChosen(order); });
  theme_ = ThemeFromKey(settings_->value(QLatin1String(kThemeKey)).toString());
  ApplyColours();
}

void MainWindow::AddTreeOptionMenus(QMenu* menu) {
  QMenu* order = menu->addMenu(QStringLiteral("成员顺序(&O)"));
  const app::MemberOrder current = commands_ ? commands_->ChosenMemberOrder() : app::MemberOrder::Library;
  AddChoices(order, {{"库的顺序（默认）", app::MemberOrder::Library}, {"源文本顺序", app::MemberOrder::Source}},
             current, this, [this](app::MemberOrder chosen) { ChooseMemberOrder(chosen); });
  AddSettingsMenu(menu);
}

void MainWindow::AddSettingsMenu(QMenu* menu) {
  QMenu* settings = menu->addMenu(QStringLiteral("设置(&S)"));
  QMenu* theme = settings->addMenu(QStringLiteral("主题(&T)"));
  AddChoices(theme, {{"跟随系统", ThemeChoice::System}, {"浅色", ThemeChoice::Light}, {"深色", ThemeChoice::Dark}},
             theme_, this, [this](ThemeChoice chosen) { ChooseTheme(chosen); });
}

// The order kept is the one in force afterwards: a cancelled switch keeps the order shown.
void MainWindow::ChooseMemberOrder(app::MemberOrder order) {
  if (!commands_) return;
  Dispatch(app::Command::MemberOrder, [this, order] { commands_->OnMemberOrderChosen(order); });
  if (settings_ != nullptr) {
    const bool source = commands_->ChosenMemberOrder() == app::MemberOrder::Source;
    settings_->setValue(QLatin1String(kMemberOrderKey), QLatin1String(source ? "source" : "library"));
  }
}

void MainWindow::ChooseTheme(ThemeChoice choice) {
  theme_ = choice;
  if (settings_ != nullptr) settings_->setValue(QLatin1String(kThemeKey), QLatin1String(ThemeKey(choice)));
  ApplyColours();
}

// The application's palette, then what the window draws in colours of its own: the JSON boxes
// and the path box's red text.
void MainWindow::ApplyColours() {
  darkColours_ = ApplyTheme(theme_);
  source_->SetDarkColours(darkColours_);
  result_->SetDarkColours(darkColours_);
  QPalette red = path_->palette();
  red.setColor(QPalette::Text, darkColours_ ? QColor(0xFF, 0x6B, 0x6B) : QColor(255, 0, 0));
  path_->setPalette(red);
  filter_->UpdateIcon();
}

}  // namespace qoxa::qt
