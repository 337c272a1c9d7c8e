/*
 * Checks the menus of the shell from both ends: the text they show and what happens when their
 * items are triggered. A menu is flattened into lines of text by dump() and compared whole, then
 * single items are found by their text with item() and triggered. The menu bar is tried alone in a
 * plain QMainWindow with recording callbacks, then inside the delegate's real windows. The status
 * item's menu is driven through MenuBarController over a fake model, whose fields the tests change
 * between two calls of menuNeedsUpdate().
 */
#include "AppDelegate.h"
#include "ApplicationKeys.h"
#include "MainMenu.h"
#include "MenuBarController.h"
#include "ShellDoubles.h"
#include "ShellWindow.h"
#include "WidgetTestMain.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QToolTip>

namespace {

// One line per menu and item: titles, shortcuts in portable text, separators as "--", disabled items marked.
QStringList dump(const QList<QAction*>& actions, const QString& indent = QString())
{
    // Goes depth first, so a submenu's lines follow its own title, two spaces deeper. The parts of
    // a line have a fixed order: indent, text, a tab and the shortcut, then the disabled mark. A
    // Quit item with Ctrl+Q inside a first-level menu gives "  Quit Quorvalen\tCtrl+Q".
    QStringList lines;
    for (const QAction* action : actions) {
        if (action->isSeparator()) {
            lines << indent + QStringLiteral("--");
            continue;
        }
        QString line = indent + action->text();
        if (!action->shortcut().isEmpty())
            line += u'\t' + action->shortcut().toString(QKeySequence::PortableText);
        if (!action->isEnabled())
            line += QStringLiteral(" (disabled)");
        lines << line;
        if (action->menu())
            lines << dump(action->menu()->actions(), indent + QStringLiteral("  "));
    }
    return lines;
}

// The entries are distinct extensions, e0, e1 and so on, and their number is what the menu's
// tooltip counts: 3 entries give "3 types".
Profile profile(const QString& id, const QString& name, int entries)
{
    Profile made;
    made.id = id;
    made.name = name;
    for (int i = 0; i < entries; ++i)
        made.entries.append(ProfileEntry(Target::ext(QStringLiteral("e%1").arg(i))));
    return made;
}

// Looks only at the menu's own items, not into submenus, and compares the whole text, including a
// closing ellipsis. The first match wins; without one the result is null.
QAction* item(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// The class has no fields: a test builds its own window, fixture or model, so none depends on what
// another left in a menu.
class TestMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the default locale before the first test, so that code which builds a QLocale without
    // arguments formats as US English whatever the machine is set to.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void mainMenu_itemsAndShortcuts()
    {
        QMainWindow window;
        QStringList called;
        // The callbacks are given by position: about, settings, jump, quit. Two of them swapped
        // would still compile, which is why each one records its own name.
        MainMenu::install(
            *window.menuBar(), QStringLiteral("Quorvalen"),
            {[&] { called << QStringLiteral("about"); }, [&] { called << QStringLiteral("settings"); },
             [&] { called << QStringLiteral("jump"); }, [&] { called << QStringLiteral("quit"); }});
        // No line carries the disabled mark, so the comparison also requires each item to be
        // enabled, even with no editable widget in the window.
        const QStringList expected = {
            QStringLiteral("Quorvalen"),
            QStringLiteral("  About Quorvalen"),
            QStringLiteral("  --"),
            QStringLiteral("  Settings…\tCtrl+,"),
            QStringLiteral("  --"),
            QStringLiteral("  Quit Quorvalen\tCtrl+Q"),
            QStringLiteral("Edit"),
            QStringLiteral("  Undo\tCtrl+Z"),
            QStringLiteral("  Redo\tCtrl+Shift+Z"),
            QStringLiteral("  --"),
            QStringLiteral("  Cut\tCtrl+X"),
            QStringLiteral("  Copy\tCtrl+C"),
            QStringLiteral("  Paste\tCtrl+V"),
            QStringLiteral("  Select All\tCtrl+A"),
            QStringLiteral("View"),
            QStringLiteral("  Show or Hide Sidebar\tF9"),
            QStringLiteral("Go"),
            QStringLiteral("  Jump To…\tCtrl+P"),
            QStringLiteral("Window"),
            QStringLiteral("  Minimize\tCtrl+M"),
            QStringLiteral("  Close\tCtrl+W"),
        };
        QCOMPARE(dump(window.menuBar()->actions()), expected);

        // Menus are reached by position, in the order of the dump above: 0 application, 1 Edit, 2
        // View, 3 Go, 4 Window.
        QMenu* application = window.menuBar()->actions()[0]->menu();
        item(*application, QStringLiteral("About Quorvalen"))->trigger();
        item(*application, QStringLiteral("Settings…"))->trigger();
        item(*application, QStringLiteral("Quit Quorvalen"))->trigger();
        // Jump is triggered last although its callback stands third, so the recorded order can
        // only match if each item calls its own callback.
        item(*window.menuBar()->actions()[3]->menu(), QStringLiteral("Jump To…"))->trigger();
        QCOMPARE(called, (QStringList{QStringLiteral("about"), QStringLiteral("settings"),
                                      QStringLiteral("quit"), QStringLiteral("jump")}));
        QCOMPARE(window.menuBar()->actions()[2]->menu()->actions()[0]->toolTip(),
                 QStringLiteral("Shows or hides the sidebar of the main window."));
    }

    // A bar that already has a menu is left as it is: install() neither replaces the menu nor adds
    // its own beside it.
    void mainMenu_existingMenuIsKept()
    {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("Mine"));
        MainMenu::install(*window.menuBar(), QStringLiteral("Quorvalen"), {});
        QCOMPARE(dump(window.menuBar()->actions()), QStringList{QStringLiteral("Mine")});
    }

    void displayName_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("name");
        QTest::newRow("text") << QVariant(QStringLiteral("Quorvalen Beta"))
                              << QStringLiteral("Quorvalen Beta");
        // An invalid QVariant stands for a key that is absent from the bundle's info.
        QTest::newRow("missing") << QVariant() << QStringLiteral("Quorvalen");
        // QVariant would convert 7 to the text "7", so this row requires a check of the stored
        // type and not a mere conversion.
        QTest::newRow("number") << QVariant(7) << QStringLiteral("Quorvalen");
        QTest::newRow("list") << QVariant(QVariantList{QStringLiteral("x")}) << QStringLiteral("Quorvalen");
    }
    void displayName()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, name);
        BundleInfo bundle;
        // For the "missing" row nothing is inserted, so the lookup meets no key at all instead of
        // a key with an empty value.
        if (value.isValid())
            bundle.info.insert(QStringLiteral("CFBundleDisplayName"), value);
        QCOMPARE(MainMenu::displayName(bundle), name);
        QMainWindow window;
        MainMenu::install(*window.menuBar(), MainMenu::displayName(bundle), {});
        // The name has to arrive in three places: the title of the first menu, its About item and
        // its Quit item.
        const QStringList lines = dump(window.menuBar()->actions());
        QCOMPARE(lines.first(), name);
        QVERIFY(lines.contains(QStringLiteral("  About ") + name));
        QVERIFY(lines.contains(QStringLiteral("  Quit ") + name + QStringLiteral("\tCtrl+Q")));
    }

    // The editing items reach the focused widget, the window items the window the menu belongs to.
    void mainMenu_responderChain()
    {
        DelegateFixture f;
        f.delegate->showWindow();
        ShellWindow* window = f.delegate->mainWindow();
        auto* field = new QLineEdit(window);
        field->setText(QStringLiteral("abc"));
        field->show();
        window->activateWindow();
        field->setFocus();
        // Focus moves only once the window is active, which the window system grants later. The
        // editing items act on the focused widget, so triggering them earlier would miss the
        // field.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QMenu* edit = window->menuBar()->actions()[1]->menu();
        item(*edit, QStringLiteral("Select All"))->trigger();
        QCOMPARE(field->selectedText(), QStringLiteral("abc"));
        item(*edit, QStringLiteral("Cut"))->trigger();
        QCOMPARE(field->text(), QString());
        // setText() cleared the field's undo history, so the cut is the only step to take back and
        // one Undo restores "abc".
        item(*edit, QStringLiteral("Undo"))->trigger();
        QCOMPARE(field->text(), QStringLiteral("abc"));

        // A window without a sidebar (the shell's own model has no views) takes the sidebar item without
        // effect; the main window's own tests toggle a real sidebar.
        item(*window->menuBar()->actions()[2]->menu(), QStringLiteral("Show or Hide Sidebar"))->trigger();
        QVERIFY(f.delegate->mainWindow());

        // Close stands last because mainWindow() is null as soon as the trigger returns; the
        // window pointer taken above is not used after it.
        item(*window->menuBar()->actions()[4]->menu(), QStringLiteral("Close"))->trigger();
        QVERIFY(!f.delegate->mainWindow());
    }

    void mainMenu_reachesTheDelegate()
    {
        DelegateFixture f;
        f.delegate->showWindow();
        // The bar is taken once and used throughout, so the main window has to stay while the
        // settings and the About window open beside it.
        QMenuBar* bar = f.delegate->mainWindow()->menuBar();
        item(*bar->actions()[0]->menu(), QStringLiteral("Settings…"))->trigger();
        QVERIFY(f.delegate->preferencesWindow());
        item(*bar->actions()[0]->menu(), QStringLiteral("About Quorvalen"))->trigger();
        QVERIFY(f.delegate->aboutWindow());
        item(*bar->actions()[3]->menu(), QStringLiteral("Jump To…"))->trigger();
        QVERIFY(f.model->showingJump);
        // Quit is the last step, and it is read from the fixture's app object: the test process
        // itself goes on.
        item(*bar->actions()[0]->menu(), QStringLiteral("Quit Quorvalen"))->trigger();
        QVERIFY(f.app->terminated());
    }

    // Typed into the settings window, the application's keys work as in the main window: Ctrl+, shows the
    // settings, Ctrl+P the main window with the quick jump, Ctrl+Q quits, and Ctrl+W and Ctrl+M close and
    // minimize the settings window itself. (The About panel's keys: tst_window, over the real model.)
    void keys_workInTheSettingsWindow_data() { addApplicationKeyRows(); }
    void keys_workInTheSettingsWindow()
    {
        QFETCH(int, key);
        DelegateFixture f;
        f.delegate->showPreferences();
        // Ctrl+W makes the settings window go away during the test; a QPointer turns null if the
        // widget is deleted, where a plain pointer would dangle.
        const QPointer<QWidget> typedInto = f.delegate->preferencesWindow();
        QVERIFY(typedInto);
        QVERIFY(QTest::qWaitForWindowActive(typedInto));
        // With no main window beforehand, finding one after Ctrl+P proves that the key itself
        // brought it up.
        QVERIFY(!f.delegate->mainWindow());

        // The key goes to the QWindow and not to a chosen widget, so it takes the way of a typed
        // key, shortcuts included.
        QTest::keyClick(typedInto->windowHandle(), Qt::Key(key), Qt::ControlModifier);
        switch (key) {
        case Qt::Key_Comma:
            QVERIFY(f.delegate->preferencesWindow() && f.delegate->preferencesWindow()->isVisible());
            QVERIFY(!f.app->terminated());
            break;
        case Qt::Key_P:
            QVERIFY(f.delegate->mainWindow());
            QVERIFY(f.model->showingJump);
            break;
        case Qt::Key_Q:
            QVERIFY(f.app->terminated());
            break;
        case Qt::Key_W:
            QVERIFY(!f.delegate->preferencesWindow());
            QVERIFY(!f.app->terminated());
            break;
        case Qt::Key_M:
            QVERIFY(typedInto->isMinimized());
            break;
        // The rows come from a shared helper. A key added there without a case here fails instead
        // of passing unchecked.
        default:
            QFAIL("A key without a check");
        }
    }

    void statusMenu_noProfiles()
    {
        FakeShellModel model;
        // The callbacks after the model are, in order, open window, About, check for updates and
        // quit. With the third one empty the menu has no update item, as the expected lines show.
        MenuBarController controller(model, {}, {}, {}, {});
        QMenu menu;
        controller.menuNeedsUpdate(menu);
        QCOMPARE(
            dump(menu.actions()),
            (QStringList{QStringLiteral("Apply Profile (disabled)"), QStringLiteral("No Profiles (disabled)"),
                         QStringLiteral("--"), QStringLiteral("Open Quorvalen"), QStringLiteral("Settings…"),
                         QStringLiteral("About Quorvalen"), QStringLiteral("--"),
                         QStringLiteral("Quit Quorvalen")}));
    }

    // Rebuilt from the model at every opening: profiles in the model's name order, the applying line while a
    // change runs, the profiles again after it.
    void statusMenu_rebuiltFromTheModel()
    {
        FakeShellModel model;
        model.byName = {profile(QStringLiteral("p9"), QStringLiteral("Work 9"), 3),
                        profile(QStringLiteral("p10"), QStringLiteral("Work 10"), 1)};
        // The two lists hold the same profiles in opposite order, so the comparison tells which
        // one the menu follows: byName, with "Work 9" first.
        model.modelProfiles = {model.byName[1], model.byName[0]};
        QStringList opened;
        MenuBarController controller(
            model, [&] { opened << QStringLiteral("window"); }, [&] { opened << QStringLiteral("about"); },
            {}, [&] { opened << QStringLiteral("quit"); });
        QMenu menu;
        controller.menuNeedsUpdate(menu);
        QCOMPARE(dump(menu.actions()).mid(0, 3),
                 (QStringList{QStringLiteral("Apply Profile (disabled)"), QStringLiteral("Work 9"),
                              QStringLiteral("Work 10")}));
        QCOMPARE(menu.actions()[1]->toolTip(), QStringLiteral("3 types"));
        QCOMPARE(menu.actions()[2]->toolTip(), QStringLiteral("1 type"));
        // Unlike the menu bar's items, those of the status menu carry no shortcuts.
        for (const QAction* action : menu.actions())
            QVERIFY(action->shortcut().isEmpty());

        // The same QMenu is filled again, so old items must be removed first: the applying line
        // stands in place of both profiles, with the separator right behind it.
        model.applying = true;
        controller.menuNeedsUpdate(menu);
        QCOMPARE(dump(menu.actions()).mid(0, 3),
                 (QStringList{QStringLiteral("Apply Profile (disabled)"),
                              QStringLiteral("Applying… (disabled)"), QStringLiteral("--")}));
        model.applying = false;
        // "Work 9" leaves byName but stays in modelProfiles, and it must still vanish from the
        // menu.
        model.byName.removeFirst();
        controller.menuNeedsUpdate(menu);
        QCOMPARE(dump(menu.actions()).mid(0, 3),
                 (QStringList{QStringLiteral("Apply Profile (disabled)"), QStringLiteral("Work 10"),
                              QStringLiteral("--")}));

        // Item 1 was "Work 9" at the first filling and is "Work 10" now; the trigger must apply
        // p10, not what stood there before.
        menu.actions()[1]->trigger();
        QCOMPARE(model.applied.size(), 1);
        QCOMPARE(model.applied[0].id, QStringLiteral("p10"));
        item(menu, QStringLiteral("Open Quorvalen"))->trigger();
        item(menu, QStringLiteral("About Quorvalen"))->trigger();
        item(menu, QStringLiteral("Quit Quorvalen"))->trigger();
        QCOMPARE(opened,
                 (QStringList{QStringLiteral("window"), QStringLiteral("about"), QStringLiteral("quit")}));
    }

    // The status item's menu shows each profile's tooltip as the pointer rests on it, and a name with "&"
    // as typed (no mnemonic), as the type list's menus do.
    void statusMenu_profileItems_showTooltipsAndNamesAsTyped()
    {
        FakeShellModel model;
        model.byName = {profile(QStringLiteral("rd"), QStringLiteral("R&D"), 3)};
        // Both lists are needed here: byName gives the menu its item, and modelProfiles is where
        // the click finds the profile again.
        model.modelProfiles = model.byName;
        MenuBarController controller(model, {}, {}, {}, {});
        controller.show();
        QMenu* menu = controller.menu();
        // Opening the menu fills it, so its actions are read only after it is exposed.
        menu->popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QAction* item = menu->actions().at(1);
        // Qt shows "&&" as a single "&". Left as "R&D", the text would underline the D and make
        // Alt+D its mnemonic.
        QCOMPARE(item->text(), QStringLiteral("R&&D"));
        QCOMPARE(QKeySequence::mnemonic(item->text()), QKeySequence());
        const QRect area = menu->actionGeometry(item);
        // QMenu ignores the tooltips of its actions unless toolTipsVisible is on, so a correct
        // toolTip() would not be enough. The hover event is aimed at the middle of the item to
        // show that the text really appears.
        QHelpEvent hover(QEvent::ToolTip, area.center(), menu->mapToGlobal(area.center()));
        QApplication::sendEvent(menu, &hover);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("3 types"));
        menu->hide();
        // The action is still valid after the menu has closed, since the items are replaced at the
        // next filling and not at hiding.
        item->trigger();
        QCOMPARE(model.applied.size(), 1);
        QCOMPARE(model.applied[0].name, QStringLiteral("R&D"));
        controller.setVisible(false);
    }

    void statusMenu_deletedProfileDoesNothing()
    {
        FakeShellModel model;
        // The profile is put into byName only, so the menu lists it but the lookup at the click
        // finds nothing, as when a profile is deleted while the menu is open.
        model.byName = {profile(QStringLiteral("gone"), QStringLiteral("Old"), 1)};
        MenuBarController controller(model, {}, {}, {}, {});
        QMenu menu;
        controller.menuNeedsUpdate(menu);
        menu.actions()[1]->trigger();
        QVERIFY(model.applied.isEmpty());
        QAction notText;
        // The action's data is expected to be a profile's id as text; a number applies nothing.
        notText.setData(42);
        controller.applyProfile(notText);
        QVERIFY(model.applied.isEmpty());
    }

    void statusMenu_settingsOpensGeneral()
    {
        FakeShellModel model;
        // The model starts on another tab, so the test fails if the item merely reopens the tab
        // used last.
        model.tab = ShellModel::SettingsTab::webLinks;
        QList<ShellModel::SettingsTab> opened;
        model.openPreferences = [&](ShellModel::SettingsTab tab) { opened << tab; };
        MenuBarController controller(model, {}, {}, {}, {});
        QMenu menu;
        controller.menuNeedsUpdate(menu);
        item(menu, QStringLiteral("Settings…"))->trigger();
        QCOMPARE(opened, QList<ShellModel::SettingsTab>{ShellModel::SettingsTab::general});
    }

    void statusMenu_updateItemOnlyWithAnAction()
    {
        FakeShellModel model;
        int checks = 0;
        MenuBarController controller(model, {}, {}, [&] { ++checks; }, {});
        QMenu menu;
        controller.menuNeedsUpdate(menu);
        item(menu, QStringLiteral("Check for Updates…"))->trigger();
        QCOMPARE(checks, 1);
    }

    void statusItem_showAndRemove()
    {
        FakeShellModel model;
        MenuBarController controller(model, {}, {}, {}, {});
        // Hiding an item that was never shown must do no harm.
        controller.setVisible(false);
        QVERIFY(!controller.isShown());
        controller.show();
        QMenu* menu = controller.menu();
        // A second show() keeps the existing menu instead of making another, so a pointer to it
        // stays good until the item is hidden.
        controller.show();
        QCOMPARE(controller.menu(), menu);
        QVERIFY(controller.isShown());
        // The menu fills itself as it is about to open.
        Q_EMIT menu->aboutToShow();
        QVERIFY(!menu->actions().isEmpty());
        controller.setVisible(false);
        QVERIFY(!controller.isShown());
        // Hiding gives up the menu as well, so menu() is null and the pointer from above is no
        // longer used.
        QVERIFY(!controller.menu());
    }

    void statusItem_iconIsATintableMask()
    {
        const QIcon icon = MenuBarController::icon();
        QVERIFY(!icon.isNull());
        // A mask icon carries only its shape, which lets the desktop draw it in the colour of its
        // panel.
        QVERIFY(icon.isMask());
        QVERIFY(!icon.pixmap(18, 18).isNull());
    }

    void statusItem_withoutItsImage_drawsTheApplicationIcon()
    {
        // A plain red icon is easy to recognize after scaling: one pixel in the middle, at 9,9 of
        // 18 by 18, is enough to tell it was drawn.
        QPixmap red(64, 64);
        red.fill(Qt::red);
        QApplication::setWindowIcon(QIcon(red));
        const QIcon icon =
            MenuBarController::makeIcon(TestHome::root() + QStringLiteral("/no-such-image.svg"));
        // The fallback must not be marked as a mask, or the coloured application icon could be
        // reduced to a single tint.
        QVERIFY(!icon.isMask());
        const QImage drawn = icon.pixmap(18, 18).toImage();
        QCOMPARE(drawn.size(), QSize(18, 18));
        QCOMPARE(drawn.pixelColor(9, 9), QColor(Qt::red));
        // The window icon belongs to the whole application, so it is emptied again for whatever
        // runs afterwards.
        QApplication::setWindowIcon(QIcon());
    }
};

// Because the class with Q_OBJECT is defined in a source file, its generated moc code has to be
// included after it.
QUORVALEN_WIDGET_TEST_MAIN(TestMenus)
#include "tst_menus.moc"
