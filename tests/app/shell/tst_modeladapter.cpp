#include "AppDelegate.h"
#include "AppModelShellAdapter.h"
#include "MenuBarController.h"
#include "ModelWorld.h"
#include "ShellDoubles.h"
#include "ShellWindow.h"
#include "WidgetTestMain.h"
#include "standins/PreferencesTabController.h"

#include <QTest>

// The delegate over the real application model, through the adapter: every hook and flag reaches the other
// side.
class TestModelAdapter : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        ModelWorld world;
        AppModel* model = nullptr;
        std::shared_ptr<ManualForwarder> forwarder = std::make_shared<ManualForwarder>();
        std::shared_ptr<RecordingAppActions> app = std::make_shared<RecordingAppActions>();
        std::unique_ptr<AppDelegate> delegate;

        explicit Fixture(QStringList arguments = {})
        {
            AppDelegate::Services services;
            services.makeModel = [this] {
                auto adapter = std::make_unique<AppModelShellAdapter>(world.startWithoutWaiting());
                model = &adapter->model();
                return adapter;
            };
            services.forwarder = forwarder;
            services.scheduler = std::make_shared<ManualScheduler>();
            services.app = app;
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
        f.model->setShowsMenuBarItem(false);
        QVERIFY(!f.delegate->menuBar().isShown());
        QCOMPARE(f.world.defaults->boolValue(QStringLiteral("showsMenuBarItem")), false);

        f.model->showPreferences(PreferencesTab::WebLinks);
        QVERIFY(f.delegate->preferencesWindow());
        QCOMPARE(f.delegate->preferencesTabs()->selected(), ShellModel::SettingsTab::webLinks);

        f.delegate->showWindow();
        f.model->setIsRouterMode(true);
        QCOMPARE(f.delegate->mainWindow()->windowTitle(), QStringLiteral("Quorvalen — Router Mode"));
        f.model->setIsRouterMode(false);
        QCOMPARE(f.delegate->mainWindow()->windowTitle(), QStringLiteral("Quorvalen"));
    }

    void messages_alertWithoutTheMainWindow()
    {
        Fixture f;
        f.delegate->becomeASession();
        f.model->setMessage(QStringLiteral("Could not save."));
        QCOMPARE(f.app->alerts, QStringList{QStringLiteral("Quorvalen|Could not save.|OK")});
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
        QVERIFY(!f.model);
        f.forwarder->dispatches[0].reveal(Target::ext(QStringLiteral("pdf")));
        QVERIFY(f.model);
        QCOMPARE(f.model->selection(), SidebarSelection::allTypes());
        QCOMPARE(f.model->extensionFilter(), QStringLiteral(".pdf"));
    }

    void sheetsAndHighlights()
    {
        Fixture f;
        f.delegate->showJump();
        QVERIFY(f.model->isShowingJump());
        ShellModel& shell = f.delegate->model();
        shell.setShowingWhatsNew(true);
        shell.setWhatsNewHighlighted(true);
        shell.setShowingRouterIntro(true);
        QVERIFY(f.model->isShowingWhatsNew());
        QVERIFY(f.model->isWhatsNewHighlighted());
        QVERIFY(f.model->isShowingRouterIntro());
        QCOMPARE(shell.preferencesTab(), ShellModel::SettingsTab::general);
        QVERIFY(!shell.isApplying());
        QVERIFY(shell.profiles().isEmpty());
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestModelAdapter)
#include "tst_modeladapter.moc"
