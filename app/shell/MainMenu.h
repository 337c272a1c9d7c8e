#pragma once

#include "BundleInfo.h"

#include <QString>

#include <functional>

class QMenuBar;
class QWidget;

// The main menu, built into each main window's menu bar: the application menu (titled with the display
// name), Edit, View, Go and Window. Quorvalen's own items call the delegate; the editing items go to the
// focused widget, the window items to the window the menu bar belongs to. Ctrl stands in for Command, and
// F9, the usual sidebar key, toggles the sidebar.
namespace MainMenu {

struct Actions
{
    std::function<void()> showAbout;
    std::function<void()> showPreferences;
    std::function<void()> showJump;
    std::function<void()> quit;
};

// The Info value "CFBundleDisplayName" when it is text, else "Quorvalen".
QString displayName(const BundleInfo& bundle);

// Fills `bar`; a menu bar that already holds menus is left as it is.
void install(QMenuBar& bar, const QString& displayName, const Actions& actions);

// Gives a window without the menu bar (the settings window, the About panel) the keys of Quorvalen's own
// items that work in every window: Ctrl+, Ctrl+Q, Ctrl+P, and Ctrl+M and Ctrl+W for that window.
void installKeys(QWidget& window, const QString& displayName, const Actions& actions);

} // namespace MainMenu
