#include "MainWindowTestSupport.h"

#include "AppDelegate.h"
#include "AppIconCache.h"
#include "AppModelShellAdapter.h"
#include "AppPickerList.h"
#include "ApplicationPanel.h"
#include "ChooserSheet.h"
#include "DesktopWorkspace.h"
#include "DetailRootView.h"
#include "FileDialogPanels.h"
#include "FixtureApps.h"
#include "GroupDetailView.h"
#include "JumpModel.h"
#include "JumpView.h"
#include "LinuxPlatform.h"
#include "MainSplitViewController.h"
#include "MainToolbar.h"
#include "Popover.h"
#include "ShellDoubles.h"
#include "ShellWindow.h"
#include "TypeList.h"
#include "WhenShown.h"
#include "WidgetTestMain.h"

#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

namespace {

// The main window as the shell builds it, over the real model on the populated desktop.
struct Window
{
    ModelWorld world;
    AppModel* model = nullptr;
    std::shared_ptr<ManualForwarder> forwarder = std::make_shared<ManualForwarder>();
    std::shared_ptr<RecordingAppActions> app = std::make_shared<RecordingAppActions>();
    std::unique_ptr<AppDelegate> delegate;

    // `furnish` adds to the populated desktop before the model starts.
    explicit Window(const std::optional<QString>& storedSelection = std::nullopt,
                    const std::function<void(ModelWorld&)>& furnish = {})
    {
        populateMainWindow(world);
        if (furnish)
            furnish(world);
        if (storedSelection)
            world.defaults->setValue(QStringLiteral("sidebarSelection"), *storedSelection);
        AppDelegate::Services services;
        services.makeModel = [this] {
            auto adapter = std::make_unique<AppModelShellAdapter>(world.start());
            model = &adapter->model();
            return adapter;
        };
        services.forwarder = forwarder;
        services.scheduler = std::make_shared<ManualScheduler>();
        services.app = app;
        services.defaults = world.defaults;
        services.bundle = BundleInfo{QStringLiteral("org.quorvalen.Quorvalen"), {}, {}};
        delegate = std::make_unique<AppDelegate>(std::move(services));
        delegate->showWindow();
        turn();
    }

    ShellWindow& window() const { return *delegate->mainWindow(); }
    static void turn()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace

// The whole main window built by the shell: its content per selection, its toolbar and the keys that reach
// it.
class TestWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tree_perSelection_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("golden");
        QTest::newRow("home") << QStringLiteral("dashboard") << QStringLiteral("window-home");
        QTest::newRow("all types") << QStringLiteral("allTypes") << QStringLiteral("window-alltypes");
        QTest::newRow("category") << QStringLiteral("group:notes") << QStringLiteral("window-category");
        QTest::newRow("app") << QStringLiteral("app:org.example.Editor") << QStringLiteral("window-app");
        QTest::newRow("profile") << QStringLiteral("profile:work") << QStringLiteral("window-profile");
    }
    void tree_perSelection()
    {
        QFETCH(QString, stored);
        QFETCH(QString, golden);
        Window w(stored);
        ShellWindow& window = w.window();
        auto* split = qobject_cast<MainSplitViewController*>(window.centralWidget());
        QVERIFY(split);
        QCOMPARE(w.delegate->splitViewController(), split);
        QVERIFY(window.findChild<QToolBar*>(QStringLiteral("MainToolbar")));
        const QString failure =
            WidgetTree::check(WidgetTree::dump(window), QStringLiteral(QUORVALEN_TEST_DATA_DIR "/golden/") +
                                                            golden + QStringLiteral(".txt"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void builtByTheShell()
    {
        Window w(QStringLiteral("group:notes"));
        ShellWindow& window = w.window();
        auto* split = qobject_cast<MainSplitViewController*>(window.centralWidget());
        QVERIFY(split);
        QCOMPARE(w.delegate->splitViewController(), split);
        QCOMPARE(w.delegate->mainToolbar()->toolbar()->parentWidget(), &window);
        QCOMPARE(w.delegate->mainToolbar()->window(), &window);
        QCOMPARE(w.delegate->mainToolbar()->shown(), words("record add select search"));
        QCOMPARE(split->detail()->pageKey(), QStringLiteral("group:notes"));
    }

    // The View menu's sidebar item collapses the sidebar and brings it back.
    void viewMenu_togglesTheSidebar()
    {
        Window w;
        MainSplitViewController* split = w.delegate->splitViewController();
        QVERIFY(split->sidebar()->isVisible());
        QMenu* view = w.window().menuBar()->actions()[2]->menu();
        view->actions()[0]->trigger();
        QVERIFY(!split->sidebar()->isVisible());
        view->actions()[0]->trigger();
        QVERIFY(split->sidebar()->isVisible());
        // The toolbar's own toggle does the same.
        qobject_cast<QToolButton*>(w.delegate->mainToolbar()->itemWidget(MainToolbar::fixed[0]))->click();
        QVERIFY(!split->sidebar()->isVisible());
    }

    // From home: Ctrl+P, letters of an extension, Down, Return: all types filtered to that extension, the
    // selection stored.
    void keys_jumpToAType()
    {
        Window w;
        waitUntilActive(w.window());
        QTest::keyClick(&w.window(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(w.model->isShowingJump());
        Window::turn();
        auto* jump = w.window().findChild<JumpView*>();
        QVERIFY(jump);
        QTRY_VERIFY(jump->isVisible());
        QTest::keyClicks(jump->queryField(), QStringLiteral("pd"));
        QTest::keyClick(jump->queryField(), Qt::Key_Down);
        QTest::keyClick(jump->queryField(), Qt::Key_Return);
        Window::turn();
        QVERIFY(!w.model->isShowingJump());
        QCOMPARE(w.model->selection(), std::optional(SidebarSelection::allTypes()));
        QCOMPARE(w.world.defaults->stringValue(QStringLiteral("sidebarSelection")),
                 QStringLiteral("allTypes"));
        QCOMPARE(w.model->extensionFilter(), QStringLiteral(".pdf"));
        QCOMPARE(w.delegate->mainToolbar()->searchField()->text(), QStringLiteral(".pdf"));
    }

    // Apps show their own icons in the picker, as the running program installs the desktop's icons: one named
    // in the hicolor theme (the platform here names no icon theme), one whose entry names an image file.
    void picker_showsTheAppsOwnIcons()
    {
        const QColor painterIcon(255, 0, 255);
        const QColor sketchIcon(0, 255, 255);
        FixtureApps::Entry painter{QStringLiteral("org.example.Painter"), QStringLiteral("Painter"), {}};
        painter.icon = painter.id;
        FixtureApps::installThemeIcon(painter.id, painterIcon);
        FixtureApps::Entry sketch{QStringLiteral("org.example.Sketch"), QStringLiteral("Sketch"), {}};
        sketch.icon = FixtureApps::writeIconFile(TestHome::root() + QStringLiteral("/icon files/sketch.png"),
                                                 sketchIcon);
        const QList<AppRef> apps{
            AppRef{painter.id, painter.name, QUrl::fromLocalFile(FixtureApps::install(painter))},
            AppRef{sketch.id, sketch.name, QUrl::fromLocalFile(FixtureApps::install(sketch))}};
        const PlatformPorts ports = LinuxPlatform::ports();
        AppIconCache::installDesktop(std::make_shared<DesktopWorkspace>(ports.handlers, ports.bundles));

        Window w(QStringLiteral("group:docs"), [&apps](ModelWorld& world) {
            for (const AppRef& app : apps)
                world.registry->addApp(app);
            world.handlers(Association::contentType(QStringLiteral("application/pdf")), apps, apps.first());
        });
        waitUntilActive(w.window());
        auto* page = w.window().findChild<GroupDetailView*>();
        QVERIFY(page);
        TypeList* list = page->list();
        int element = 0;
        while (element < list->elementCount() && !list->elementId(element).contains(QStringLiteral("pdf")))
            ++element;
        const QRect line = list->elementRect(element);
        QVERIFY(line.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(line.right() - 40, line.center().y()));
        QVERIFY(list->picker());
        auto* picker = qobject_cast<AppPickerList*>(list->picker()->content());
        QVERIFY(picker);
        QVERIFY(QTest::qWaitForWindowExposed(list->picker()));
        const QImage shown = picker->listView()->grab().toImage();
        QVERIFY2(FixtureApps::pixelsOf(shown, painterIcon) >= 100, "Painter's themed icon is not shown");
        QVERIFY2(FixtureApps::pixelsOf(shown, sketchIcon) >= 100, "Sketch's icon file is not shown");
    }

    // "Add App…" in the chooser sheet opens the application panel over the installed apps; typing narrows
    // them as the picker does and Return adds the first match to the sheet's list.
    void chooserSheet_addApp_picksAnInstalledApp()
    {
        Window w(QStringLiteral("group:docs"), [](ModelWorld& world) {
            const QList<AppRef> installed{world.app(QStringLiteral("Editor")),
                                          world.app(QStringLiteral("Viewer"))};
            world.shownPanels = std::make_shared<FileDialogPanels>([installed] { return installed; });
        });
        waitUntilActive(w.window());
        w.model->setEditingChooser(Chooser{ext(QStringLiteral("pdf")), {}, {}});
        ChooserSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = w.window().findChild<ChooserSheet*>()) && sheet->isVisible());
        QStringList listed;
        whenShown<ApplicationPanel>([&listed](ApplicationPanel& panel) {
            const QAbstractItemModel* apps = panel.listView()->model();
            for (int row = 0; row < apps->rowCount(); ++row)
                listed.append(apps->index(row, 0).data().toString());
            QTest::keyClicks(panel.filterField(), QStringLiteral("VIEW"));
            QTest::keyClick(panel.filterField(), Qt::Key_Return);
        });
        sheet->findChild<QPushButton*>(QStringLiteral("add"))->click();
        QCOMPARE(listed, (QStringList{QStringLiteral("Editor"), QStringLiteral("Viewer")}));
        const QAbstractItemModel* chosen = sheet->appList()->model();
        QCOMPARE(chosen->rowCount(), 1);
        QCOMPARE(chosen->index(0, 0).data().toString(), QStringLiteral("Viewer"));
    }

    // The quick jump matches names of apps and profiles as the user's language reads them: case ignored,
    // accents not; in Turkish, the dotless i is I's small letter.
    void keys_jumpMatchesNamesAsTheLanguageReadsThem_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("entries");
        const QString english = QStringLiteral("en_US");
        QTest::newRow("app, case ignored")
            << english << QStringLiteral("STRAßE") << QStringList{QStringLiteral("app:org.example.Strasse")};
        QTest::newRow("accent, case ignored")
            << english << QStringLiteral("CAFÉ") << QStringList{QStringLiteral("profile:cafe")};
        QTest::newRow("no accent: no match") << english << QStringLiteral("cafe") << QStringList();
        QTest::newRow("English: dotless i is a letter of its own")
            << english << QStringLiteral("ırmak") << QStringList();
        QTest::newRow("Turkish: dotless i is I's small letter")
            << QStringLiteral("tr_TR") << QStringLiteral("ırmak")
            << QStringList{QStringLiteral("profile:irmak")};
    }
    void keys_jumpMatchesNamesAsTheLanguageReadsThem()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QStringList, entries);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        Window w(std::nullopt, [](ModelWorld& world) {
            const AppRef maps{QStringLiteral("org.example.Strasse"), QStringLiteral("Straße Maps"),
                              QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/strasse.desktop"))};
            world.registry->addApp(maps);
            world.handlers(Association::contentType(QStringLiteral("image/png")), {maps}, maps);
            world.writeProfiles({Profile{QStringLiteral("cafe"), QStringLiteral("Café Work"), {}},
                                 Profile{QStringLiteral("irmak"), QStringLiteral("IRMAK"), {}}});
        });
        waitUntilActive(w.window());
        QTest::keyClick(&w.window(), Qt::Key_P, Qt::ControlModifier);
        Window::turn();
        JumpView* jump = nullptr;
        QTRY_VERIFY((jump = w.window().findChild<JumpView*>()) && jump->isVisible());
        // QTest types Latin-1 only; a keyboard that has the letter sends it as its key's text.
        for (const QChar letter : std::as_const(typed)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(letter));
            QApplication::sendEvent(jump->queryField(), &press);
            QApplication::sendEvent(jump->queryField(), &release);
        }
        QCOMPARE(jump->queryField()->text(), typed);
        QStringList shown;
        for (int row = 0; row < jump->entries()->rowCount(); ++row)
            shown.append(jump->entries()->index(row).data(JumpModel::IdRole).toString());
        QCOMPARE(shown, entries);
    }

    // A second window after the first closed starts afresh: new toolbar, new content.
    void closeAndReopen_buildsAnew()
    {
        Window w;
        w.window().close();
        Window::turn();
        QVERIFY(!w.delegate->mainWindow());
        QVERIFY(!w.delegate->mainToolbar());
        w.model->setExtensionFilter(QStringLiteral("x"));
        Window::turn();
        w.delegate->showWindow();
        Window::turn();
        QVERIFY(w.delegate->splitViewController());
        QVERIFY(w.delegate->mainToolbar());
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestWindow)
#include "tst_window.moc"
