/*
 * Drives an AppDelegate and the AppModel behind it from either end and checks the result at the
 * other. Except for the tab mapping test, each test builds its own Fixture, which hands the
 * delegate a factory for the model and doubles for the forwarder, scheduler and app actions. The
 * model does not exist until the delegate calls that factory, so a test must first make a delegate
 * call that needs it, and only then use Fixture::model. Calls on the model are then checked in
 * windows, tabs and alerts, and calls on the delegate in the model's flags.
 */
#include "AboutView.h"
#include "AppCopy.h"
#include "AppDelegate.h"
#include "AppModelShellAdapter.h"
#include "JumpView.h"
#include "MenuBarController.h"
#include "ModelWorld.h"
#include "PreferencesTabController.h"
#include "ShellDoubles.h"
#include "ShellWindow.h"
#include "SyncAdoptionDialog.h"
#include "WhatsNewButton.h"
#include "WidgetTestMain.h"

#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// The delegate over the real application model, through the adapter: every hook and flag reaches the other
// side.
class TestModelAdapter : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Declared first and so destroyed last: the delegate, declared last, goes before the world
        // its model was started from.
        ModelWorld world;
        // Null until makeModel runs. It is a borrowed pointer, good only while the delegate keeps
        // the adapter.
        AppModel* model = nullptr;
        std::shared_ptr<ManualForwarder> forwarder = std::make_shared<ManualForwarder>();
        std::shared_ptr<RecordingAppActions> app = std::make_shared<RecordingAppActions>();
        std::unique_ptr<AppDelegate> delegate;

        explicit Fixture(QStringList arguments = {})
        {
            AppDelegate::Services services;
            // Captures the fixture's address, so a Fixture has to stay where it was built. The
            // constructor does not run it: reveal_showsAllTypesFiltered still finds model null
            // after launch.
            services.makeModel = [this] {
                auto adapter = std::make_unique<AppModelShellAdapter>(world.startWithoutWaiting());
                model = &adapter->model();
                return adapter;
            };
            services.forwarder = forwarder;
            services.scheduler = std::make_shared<ManualScheduler>();
            services.app = app;
            // The same object the world holds, so a test can read back through the world what the
            // app stored.
            services.defaults = world.defaults;
            services.arguments = std::move(arguments);
            services.bundle = BundleInfo{QStringLiteral("org.quorvalen.Quorvalen"), {}, {}};
            delegate = std::make_unique<AppDelegate>(std::move(services));
        }
    };

private Q_SLOTS:
    void tabs_mapBothWays()
    {
        using Tab = ShellModel::SettingsTab;
        for (const Tab tab : {Tab::general, Tab::webLinks})
            QCOMPARE(AppModelShellAdapter::toSettingsTab(AppModelShellAdapter::toPreferencesTab(tab)), tab);
        // The round trip alone would also pass if both functions swapped the tabs: general to
        // WebLinks and back to general. These two fixed pairs rule that out.
        QCOMPARE(AppModelShellAdapter::toPreferencesTab(Tab::webLinks), PreferencesTab::WebLinks);
        QCOMPARE(AppModelShellAdapter::toSettingsTab(PreferencesTab::General), Tab::general);
    }

    void hooksReachTheDelegate()
    {
        Fixture f({QStringLiteral("--no-setup-warnings")});
        f.delegate->becomeASession();
        QVERIFY(f.model);
        QVERIFY(f.model->hidesSetupWarnings());
        QVERIFY(f.delegate->menuBar().isShown());
        // Checked with QVERIFY and no waiting, so the hook has to reach the menu bar before the
        // setter returns.
        f.model->setShowsMenuBarItem(false);
        QVERIFY(!f.delegate->menuBar().isShown());
        QCOMPARE(f.world.defaults->boolValue(QStringLiteral("showsMenuBarItem")), false);

        f.model->showPreferences(PreferencesTab::WebLinks);
        QVERIFY(f.delegate->preferencesWindow());
        QCOMPARE(f.delegate->preferencesTabs()->selected(), std::optional(PreferencesTab::WebLinks));

        f.delegate->showWindow();
        f.model->setIsRouterMode(true);
        QCOMPARE(f.delegate->mainWindow()->windowTitle(), QStringLiteral("Quorvalen — Router Mode"));
        f.model->setIsRouterMode(false);
        QCOMPARE(f.delegate->mainWindow()->windowTitle(), QStringLiteral("Quorvalen"));
    }

    void settings_lastTabAndGeneralFromTheModel()
    {
        Fixture f;
        f.delegate->showPreferences(ShellModel::SettingsTab::webLinks);
        ShellWindow* window = f.delegate->preferencesWindow();
        QVERIFY(window);
        QCOMPARE(window->centralWidget(), f.delegate->preferencesTabs());
        QCOMPARE(f.delegate->preferencesTabs()->selected(), std::optional(PreferencesTab::WebLinks));
        QCOMPARE(window->windowTitle(), AppCopy::Preferences::webLinks());
        QCOMPARE(f.model->preferencesTab(), PreferencesTab::WebLinks);
        window->close();
        // The delegate gives up the window on close, so the lines below ask it again and do not
        // use the old pointer.
        QVERIFY(!f.delegate->preferencesWindow());
        // The settings item shows the tab shown last.
        f.delegate->showPreferences();
        QCOMPARE(f.delegate->preferencesTabs()->selected(), std::optional(PreferencesTab::WebLinks));
        // The model's own request opens General, whatever was shown last.
        f.model->showPreferences(PreferencesTab::General);
        // The window is already open on WebLinks here, so the request has to switch the tab and
        // the title in place.
        QCOMPARE(f.delegate->preferencesTabs()->selected(), std::optional(PreferencesTab::General));
        QCOMPARE(f.delegate->preferencesWindow()->windowTitle(), AppCopy::Preferences::general());
    }

    void about_whatsNewOpensTheSheetInTheMainWindow()
    {
        Fixture f;
        // Set before showAbout(), the first call that makes the model. One release is enough for
        // the button to appear; about_withoutReleaseNotes_hasNoWhatsNew covers the other case.
        f.world.changelog = {Changelog::Release{QStringLiteral("1.0"), QStringLiteral("2025-01-01"), {}}};
        f.delegate->showAbout();
        QWidget* about = f.delegate->aboutWindow();
        QVERIFY(about && about->isVisible());
        QVERIFY(about->findChild<AboutView*>());
        // Turned on first, so that the check after the click shows the click turning it off.
        f.model->setIsWhatsNewHighlighted(true);
        auto* button = about->findChild<WhatsNewButton*>();
        QVERIFY(button);
        button->click();
        QVERIFY(!about->isVisible());
        // Nothing opened the main window before, so the click itself did.
        QVERIFY(f.delegate->mainWindow());
        QVERIFY(!f.model->isWhatsNewHighlighted());
        QVERIFY(f.model->isShowingWhatsNew());
        // The panel is kept for the rest of the run.
        f.delegate->showAbout();
        QCOMPARE(f.delegate->aboutWindow(), about);
    }

    void about_withoutReleaseNotes_hasNoWhatsNew()
    {
        Fixture f;
        f.delegate->showAbout();
        // Shows that the panel has its content, so the missing button below is not just an empty
        // window.
        QVERIFY(f.delegate->aboutWindow()->findChild<AboutView*>());
        QVERIFY(!f.delegate->aboutWindow()->findChild<WhatsNewButton*>());
    }

    // A sync folder that already holds a setup, chosen in the settings window: the question is that window's
    // sheet, whether or not a main window is open (and whatever sheet is up in the main window), and the
    // answer there finishes the switch.
    void syncQuestion_askedOverTheSettingsWindow_data()
    {
        QTest::addColumn<bool>("mainWindow");
        QTest::newRow("no main window") << false;
        QTest::newRow("main window with a sheet up") << true;
    }
    void syncQuestion_askedOverTheSettingsWindow()
    {
        QFETCH(bool, mainWindow);
        Fixture f;
        f.delegate->becomeASession();
        if (mainWindow) {
            f.delegate->showWindow();
            // Puts another sheet up in the main window first; the checks after the question
            // appears make sure it is still up and that the question did not go there.
            f.model->setIsShowingJump(true);
            QTRY_VERIFY(f.delegate->mainWindow()->findChild<JumpView*>());
        }
        const QString folder = TestHome::makeFolder(QStringLiteral("shared-setup"));
        // Even an empty list in this file makes the folder count as holding a setup, so choosing
        // it asks the question and does not switch at once.
        TestHome::writeFile(QDir(folder).filePath(QStringLiteral("profiles.json")), "[]");
        f.world.panels->folders = {folder};
        f.delegate->showPreferences(ShellModel::SettingsTab::general);
        ShellWindow* settings = f.delegate->preferencesWindow();
        QVERIFY(settings);
        // Activation arrives through the event loop, hence the wait. With a main window also open,
        // the click must come while the settings window is the active one.
        settings->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), settings);
        auto* custom = settings->findChild<QRadioButton*>(QStringLiteral("syncCustom"));
        QVERIFY(custom);
        // A radio button takes clicks only on its indicator and label, not on the empty space of a
        // stretched widget. Half the height from the left edge hits the indicator: at 400 by 20
        // that is (10, 10), where the centre, (200, 10), could miss.
        QTest::mouseClick(custom, Qt::LeftButton, {}, QPoint(custom->height() / 2, custom->height() / 2));

        auto* question = settings->findChild<SyncAdoptionDialog*>();
        QVERIFY(question);
        QVERIFY(QTest::qWaitForWindowExposed(question));
        QCOMPARE(question->parentWidget(), settings);
        // Window modality blocks the parent's window hierarchy and not the whole app, which is why
        // the parent is checked too.
        QCOMPARE(question->windowModality(), Qt::WindowModal);
        if (mainWindow) {
            QVERIFY(!f.delegate->mainWindow()->findChild<SyncAdoptionDialog*>());
            QVERIFY(f.model->isShowingJump());
        }
        question->findChild<QPushButton*>(QStringLiteral("adopt"))->click();
        // The switch may finish after the click returns, so the mode is waited for; folder and
        // pending question are read only then.
        QTRY_COMPARE(f.model->syncMode(), SyncMode::custom);
        QCOMPARE(f.model->syncFolder(), folder);
        QVERIFY(!f.model->pendingSync());
    }

    void messages_alertWithoutTheMainWindow()
    {
        Fixture f;
        f.delegate->becomeASession();
        f.model->setMessage(QStringLiteral("Could not save."));
        QCOMPARE(f.app->alerts, QStringList{QStringLiteral("Quorvalen|Could not save.|OK")});
        // Once shown as an alert the message is cleared from the model. With a main window, below,
        // it stays there and the alert count remains 1.
        QVERIFY(!f.model->message());
        f.delegate->showWindow();
        f.model->setMessage(QStringLiteral("Shown in the window."));
        QCOMPARE(f.app->alerts.size(), 1);
        QCOMPARE(f.model->message(), QStringLiteral("Shown in the window."));
    }

    void reveal_showsAllTypesFiltered()
    {
        Fixture f;
        f.delegate->open({{QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf"))}, {}});
        f.delegate->applicationDidFinishLaunching();
        // Launching with a file to forward makes no model; the reveal call on the recorded
        // dispatch is what first needs one.
        QVERIFY(!f.model);
        f.forwarder->dispatches[0].reveal(Target::ext(QStringLiteral("pdf")));
        QVERIFY(f.model);
        QCOMPARE(f.model->selection(), SidebarSelection::allTypes());
        // The target names the extension without a dot, and the filter holds it with one: "pdf"
        // becomes ".pdf".
        QCOMPARE(f.model->extensionFilter(), QStringLiteral(".pdf"));
    }

    void sheetsAndHighlights()
    {
        Fixture f;
        f.delegate->showJump();
        QVERIFY(f.model->isShowingJump());
        // From here the flags are set through the ShellModel interface and read on the real model,
        // the opposite direction to the hook tests.
        ShellModel& shell = f.delegate->model();
        shell.setShowingWhatsNew(true);
        shell.setWhatsNewHighlighted(true);
        shell.setShowingRouterIntro(true);
        QVERIFY(f.model->isShowingWhatsNew());
        QVERIFY(f.model->isWhatsNewHighlighted());
        QVERIFY(f.model->isShowingRouterIntro());
        // Nothing has touched these, so they show the adapter passing on a fresh model's values.
        QCOMPARE(shell.preferencesTab(), ShellModel::SettingsTab::general);
        QVERIFY(!shell.isApplying());
        QVERIFY(shell.profiles().isEmpty());
    }
};

// The moc output is included below because the Q_OBJECT class is declared in a .cpp file; without
// it the class's meta-object would be undefined and the program would not link.
QUORVALEN_WIDGET_TEST_MAIN(TestModelAdapter)
#include "tst_modeladapter.moc"
