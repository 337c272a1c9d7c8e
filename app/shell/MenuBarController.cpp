/*
 * Puts a status-area item with a popup menu on the desktop and turns clicks in it into model calls
 * or calls of the callbacks given at construction. show() makes the menu and the item as a pair
 * and setVisible(false) destroys both, so a non-null m_item is the shown state. The menu is
 * created empty; its aboutToShow signal runs menuNeedsUpdate, which clears it and fills it from
 * the model. A profile's entry carries only the profile's id, which applyProfile looks up again
 * when the entry is triggered.
 */
#include "MenuBarController.h"

#include "AppCopy.h"
#include "PlainText.h"
#include "Resources.h"
#include "ShellModel.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace {

constexpr int iconSide = 18;

// The action belongs to `menu`, so the next clear() deletes it; callers need not keep the pointer.
QAction* addDisabled(QMenu& menu, const QString& text)
{
    QAction* item = menu.addAction(text);
    item->setEnabled(false);
    return item;
}

} // namespace

MenuBarController::MenuBarController(ShellModel& model, Action openWindow, Action openAbout,
                                     Action checkForUpdates, Action quit, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_openWindow(std::move(openWindow))
    , m_openAbout(std::move(openAbout))
    , m_checkForUpdates(std::move(checkForUpdates))
    , m_quit(std::move(quit))
{}

// Defined here because the header only forward-declares QMenu and QSystemTrayIcon, and unique_ptr
// needs the complete types to delete them.
MenuBarController::~MenuBarController() = default;

void MenuBarController::show()
{
    if (m_item)
        return;
    m_menu = std::make_unique<QMenu>();
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(*m_menu); });
    m_item = std::make_unique<QSystemTrayIcon>(icon());
    m_item->setToolTip(AppCopy::MenuBar::tooltip());
    // The tray icon does not take ownership of the menu. m_menu keeps it alive, and setVisible
    // drops the item before the menu.
    m_item->setContextMenu(m_menu.get());
    // Desktops that open nothing on a left click get the same menu there.
    connect(m_item.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a plain click is handled: a context click already opens the menu set above.
                if (reason == QSystemTrayIcon::Trigger && m_menu && m_item)
                    m_menu->popup(m_item->geometry().center());
            });
    m_item->show();
}

void MenuBarController::setVisible(bool visible)
{
    if (visible) {
        show();
        return;
    }
    if (!m_item)
        return;
    m_item->hide();
    m_item.reset();
    m_menu.reset();
}

bool MenuBarController::isShown() const
{
    return m_item != nullptr;
}

QMenu* MenuBarController::menu() const
{
    return m_menu.get();
}

void MenuBarController::menuNeedsUpdate(QMenu& menu)
{
    // Deletes the actions of the previous opening and their connections with them, so repeated
    // openings do not pile up handlers.
    menu.clear();
    // A menu keeps its items' tooltips to itself unless told to show them.
    menu.setToolTipsVisible(true);
    addDisabled(menu, AppCopy::MenuBar::applyProfile());
    // While a change runs, one disabled line replaces the profiles, so no second one can be
    // started from here.
    if (m_model.isApplying()) {
        addDisabled(menu, AppCopy::MenuBar::applying());
    } else if (const QList<Profile> profiles = m_model.profilesByName(); !profiles.isEmpty()) {
        for (const Profile& profile : profiles) {
            QAction* item = menu.addAction(PlainText::menuText(profile.name));
            // The id rather than the profile itself, so a click applies the profile as the model
            // holds it then.
            item->setData(profile.id);
            item->setToolTip(AppCopy::Sidebar::entryCount(profile.entries.size()));
            connect(item, &QAction::triggered, this, [this, item] { applyProfile(*item); });
        }
    } else {
        addDisabled(menu, AppCopy::MenuBar::noProfiles());
    }
    menu.addSeparator();
    connect(menu.addAction(AppCopy::MenuBar::open()), &QAction::triggered, this, &MenuBarController::open);
    connect(menu.addAction(AppCopy::Preferences::open()), &QAction::triggered, this,
            &MenuBarController::openSettings);
    connect(menu.addAction(AppCopy::Menu::about(QStringLiteral("Quorvalen"))), &QAction::triggered, this,
            &MenuBarController::showAbout);
    if (m_checkForUpdates) {
        connect(menu.addAction(AppCopy::Menu::checkForUpdates()), &QAction::triggered, this,
                &MenuBarController::checkUpdates);
    }
    menu.addSeparator();
    connect(menu.addAction(AppCopy::Menu::quit(QStringLiteral("Quorvalen"))), &QAction::triggered, this,
            [this] {
                if (m_quit)
                    m_quit();
            });
}

QIcon MenuBarController::icon()
{
    // Made on the first call and kept for the life of the process; a window icon set later does
    // not change it.
    static const QIcon made = makeIcon(Resources::path(QStringLiteral("MenuBarIcon.svg")));
    return made;
}

QIcon MenuBarController::makeIcon(const QString& resource)
{
    // QIcon loads a file on demand, so a missing one has to be noticed here for the fallback to be
    // drawn.
    if (QFileInfo(resource).isFile()) {
        QIcon image(resource);
        image.setIsMask(true);
        return image;
    }
    QPixmap drawn(iconSide, iconSide);
    // A new pixmap's contents are undefined until it is filled.
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    QApplication::windowIcon().paint(&painter, drawn.rect());
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(drawn);
}

void MenuBarController::applyProfile(const QAction& item)
{
    // Items without a string id, such as the fixed entries of the menu, are ignored.
    if (item.data().typeId() != QMetaType::QString)
        return;
    const QString id = item.data().toString();
    // An id that no longer matches a profile, say one deleted while the menu was open, does
    // nothing.
    for (const Profile& profile : m_model.profiles()) {
        if (profile.id == id) {
            m_model.apply(profile);
            return;
        }
    }
}

void MenuBarController::open()
{
    if (m_openWindow)
        m_openWindow();
}

void MenuBarController::openSettings()
{
    m_model.showPreferences(ShellModel::SettingsTab::general);
}

void MenuBarController::showAbout()
{
    if (m_openAbout)
        m_openAbout();
}

void MenuBarController::checkUpdates()
{
    if (m_checkForUpdates)
        m_checkForUpdates();
}
