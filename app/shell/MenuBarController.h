#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class ShellModel;

// Quorvalen's optional item in the desktop's status area and its menu: the user's profiles to apply in one
// step, and the ways back into the application. The menu is rebuilt from the model each time it opens.
class MenuBarController : public QObject
{
    Q_OBJECT

public:
    using Action = std::function<void()>;

    // `checkForUpdates` may be empty: the menu then has no update item. `quit` ends the application.
    MenuBarController(ShellModel& model, Action openWindow, Action openAbout, Action checkForUpdates,
                      Action quit, QObject* parent = nullptr);
    ~MenuBarController() override;

    // Shows the item; nothing when it is already shown.
    void show();
    // true shows the item, false removes it (nothing when none is shown).
    void setVisible(bool visible);
    bool isShown() const;

    // The item's menu while it is shown.
    QMenu* menu() const;
    // Empties `menu` and fills it from the model; runs before every opening.
    void menuNeedsUpdate(QMenu& menu);

    // "MenuBarIcon" from the resources as a mask the desktop may tint; without it, the application's icon
    // drawn at 18 x 18, untinted.
    static QIcon icon();
    // The same from the image at `resource`, made afresh.
    static QIcon makeIcon(const QString& resource);

    // The actions of the menu's items, taking the item that sent them.
    void applyProfile(const QAction& item);
    void open();
    void openSettings();
    void showAbout();
    void checkUpdates();

private:
    ShellModel& m_model;
    Action m_openWindow;
    Action m_openAbout;
    Action m_checkForUpdates;
    Action m_quit;
    std::unique_ptr<QSystemTrayIcon> m_item;
    std::unique_ptr<QMenu> m_menu;
};
