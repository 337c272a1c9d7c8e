/*
 * Builds the application's menus and shortcuts for a window, either as a full menu bar or as bare
 * key actions on the window. Items that both forms need are described once by small factory
 * functions, then wired to a QAction by the same helper, so text, key and effect stay alike.
 * Editing commands and the sidebar toggle find their target by method name when triggered, so
 * nothing happens where the target lacks that method.
 */
#include "MainMenu.h"

#include "AppCopy.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// A menu entry before it has a QAction, so that one description can serve a menu or a window. An
// empty action is allowed and does nothing.
struct Item
{
    QString text;
    QKeySequence key;
    std::function<void()> action;
};

// Gives the item its key and what it does.
QAction* wire(QAction* item, const QKeySequence& key, std::function<void()> action)
{
    item->setShortcut(key);
    // The item is also the connection's context, so the stored action goes away with it.
    QObject::connect(item, &QAction::triggered, item, [action = std::move(action)] {
        if (action)
            action();
    });
    return item;
}

QAction* addItem(QMenu& menu, const QString& text, const QKeySequence& key, std::function<void()> action)
{
    return wire(menu.addAction(text), key, std::move(action));
}

QAction* addItem(QMenu& menu, const Item& item)
{
    return addItem(menu, item.text, item.key, item.action);
}

// Sends an editing command to the focused widget when it has one of that name (line and text edits do).
std::function<void()> toFocusWidget(const char* slot)
{
    // Only the pointer is kept, so the name must outlive the menu, as a string literal does. Focus
    // is looked up at each trigger, not when the menu is built.
    return [slot] {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return;
        // The lookup wants a full signature, "undo()" for "undo", while invokeMethod below takes
        // the bare name. Only methods callable without arguments match.
        const QByteArray signature = QByteArray(slot) + "()";
        if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
            QMetaObject::invokeMethod(focus, slot);
    };
}

// Quorvalen's items that every window answers, menu bar or not.
Item settingsItem(const MainMenu::Actions& actions)
{
    return {AppCopy::Preferences::open(), QKeySequence(Qt::CTRL | Qt::Key_Comma), actions.showPreferences};
}

Item quitItem(const QString& displayName, const MainMenu::Actions& actions)
{
    return {AppCopy::Menu::quit(displayName), QKeySequence(Qt::CTRL | Qt::Key_Q), actions.quit};
}

Item jumpItem(const MainMenu::Actions& actions)
{
    return {AppCopy::Jump::menuItem(), QKeySequence(Qt::CTRL | Qt::Key_P), actions.showJump};
}

// The guarded pointer is copied into the action and turns null when the window is destroyed, so a
// late trigger does nothing.
Item minimizeItem(const QPointer<QWidget>& window)
{
    return {AppCopy::Menu::minimize(), QKeySequence(Qt::CTRL | Qt::Key_M), [window] {
                if (window)
                    window->showMinimized();
            }};
}

Item closeItem(const QPointer<QWidget>& window)
{
    return {AppCopy::Menu::close(), QKeySequence(Qt::CTRL | Qt::Key_W), [window] {
                if (window)
                    window->close();
            }};
}

} // namespace

QString MainMenu::displayName(const BundleInfo& bundle)
{
    const QVariant name = bundle.value(QStringLiteral("CFBundleDisplayName"));
    // A missing or non-text entry falls through to the fixed name, but an empty text is returned
    // as it is.
    if (name.typeId() == QMetaType::QString)
        return name.toString();
    return QStringLiteral("Quorvalen");
}

void MainMenu::install(QMenuBar& bar, const QString& displayName, const Actions& actions)
{
    // A bar that already has entries is left alone, so a repeated call does not double the menus.
    if (!bar.actions().isEmpty())
        return;
    // Read once, here: the bar must already sit in its window, or this would be the bar itself or
    // some passing parent.
    const QPointer<QWidget> window = bar.window();

    QMenu* application = bar.addMenu(displayName);
    addItem(*application, AppCopy::Menu::about(displayName), {}, actions.showAbout);
    application->addSeparator();
    addItem(*application, settingsItem(actions));
    application->addSeparator();
    addItem(*application, quitItem(displayName, actions));

    QMenu* edit = bar.addMenu(AppCopy::Menu::edit());
    addItem(*edit, AppCopy::Menu::undo(), QKeySequence(Qt::CTRL | Qt::Key_Z), toFocusWidget("undo"));
    addItem(*edit, AppCopy::Menu::redo(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
            toFocusWidget("redo"));
    edit->addSeparator();
    addItem(*edit, AppCopy::Menu::cut(), QKeySequence(Qt::CTRL | Qt::Key_X), toFocusWidget("cut"));
    addItem(*edit, AppCopy::Menu::copy(), QKeySequence(Qt::CTRL | Qt::Key_C), toFocusWidget("copy"));
    addItem(*edit, AppCopy::Menu::paste(), QKeySequence(Qt::CTRL | Qt::Key_V), toFocusWidget("paste"));
    addItem(*edit, AppCopy::Menu::selectAll(), QKeySequence(Qt::CTRL | Qt::Key_A),
            toFocusWidget("selectAll"));

    QMenu* view = bar.addMenu(AppCopy::Menu::view());
    QAction* sidebar = addItem(*view, AppCopy::Menu::toggleSidebar(), QKeySequence(Qt::Key_F9), [window] {
        // The window's content answers it when it has a sidebar.
        if (auto* main = qobject_cast<QMainWindow*>(window.data()); main && main->centralWidget()) {
            QWidget* content = main->centralWidget();
            // The content is checked at each trigger, so a central widget replaced later is still
            // found.
            if (content->metaObject()->indexOfMethod("toggleSidebar()") >= 0)
                QMetaObject::invokeMethod(content, "toggleSidebar");
        }
    });
    sidebar->setToolTip(AppCopy::Menu::toggleSidebarHelp());
    sidebar->setStatusTip(AppCopy::Menu::toggleSidebarHelp());

    QMenu* go = bar.addMenu(AppCopy::Menu::go());
    addItem(*go, jumpItem(actions));

    QMenu* windowMenu = bar.addMenu(AppCopy::Menu::window());
    addItem(*windowMenu, minimizeItem(window));
    addItem(*windowMenu, closeItem(window));
}

// Meant for a window without the installed menu bar, and once for each window: nothing here checks
// for earlier actions, and two actions with the same key in one window make the shortcut
// ambiguous, so that neither is triggered.
void MainMenu::installKeys(QWidget& window, const QString& displayName, const Actions& actions)
{
    const QPointer<QWidget> target = &window;
    for (const Item& item : {settingsItem(actions), quitItem(displayName, actions), jumpItem(actions),
                             minimizeItem(target), closeItem(target)})
        window.addAction(wire(new QAction(item.text, &window), item.key, item.action));
}
