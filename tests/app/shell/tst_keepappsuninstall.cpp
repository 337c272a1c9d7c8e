#include "AppCopy.h"
#include "AppDelegate.h"
#include "AppModelProbe.h"
#include "AppModelShellAdapter.h"
#include "FixtureApps.h"
#include "GioMime.h"
#include "LinuxPlatform.h"
#include "LiveModel.h"
#include "LoginItem.h"
#include "ModelDoubles.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "ShellDoubles.h"
#include "ShellWindow.h"
#include "UninstallSheet.h"
#include "WidgetTestMain.h"

#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>

// "Keep Current Apps and Uninstall", chosen in the settings window as the shell builds it, over the live
// desktop of the test home. Quorvalen holds plain text because Notes, which it was given to, does not declare
// it (router mode off); Markdown because router mode sends it through Quorvalen to Editor; CSV because it was
// left without an app. Once Quorvalen's entry is gone, plain text and Markdown still open in Notes and
// Editor, and the last message names CSV, which the desktop now gives to an app of its choosing.
class TestKeepAppsUninstall : public QObject
{
    Q_OBJECT

    const QString editorID = QStringLiteral("org.example.Editor");
    const QString notesID = QStringLiteral("org.example.Notes");
    const QString plainText = QStringLiteral("text/plain");
    const QString markdown = QStringLiteral("text/markdown");
    const QString csv = QStringLiteral("text/csv");

    ProxyApp m_proxy;

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }

    static void setDefault(const QString& type, const QString& desktopFile)
    {
        QCOMPARE(QProcess::execute(QStringLiteral("gio"), {QStringLiteral("mime"), type, desktopFile}), 0);
    }

    // A change made in the window, once it has run and told nothing.
    static void changed(const AppModel& model)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!model.isApplying(), 10000);
        QCOMPARE(model.message(), std::optional<QString>());
    }

private Q_SLOTS:
    void initTestCase()
    {
        OwnBundle::install(PlistReader());
        FixtureApps::install({editorID, QStringLiteral("Editor"), {plainText, markdown, csv}});
        FixtureApps::install({notesID, QStringLiteral("Notes"), {markdown}});
        FixtureApps::refreshDatabase();
        setDefault(plainText, desktopFile(editorID));
        setDefault(markdown, desktopFile(notesID));
        m_proxy = OwnEntryFixture::install();
    }

    void keep_routedTypesStayWithTheirApps_theUnroutedOneIsNamed()
    {
        const PlatformPorts ports = LinuxPlatform::ports();
        const auto defaults =
            std::make_shared<JsonUserDefaults>(JsonUserDefaults::standardPath(m_proxy.bundleID));
        const auto alerts = std::make_shared<ScriptedAlerts>();
        const auto desktop = std::make_shared<RecordingDesktopActions>();
        AppModel* model = nullptr;
        AppDelegate::Services services;
        services.makeModel = [&] {
            auto adapter = std::make_unique<AppModelShellAdapter>(
                startLiveModel(m_proxy, ports, defaults,
                               AppModelServices{defaults, alerts, std::make_shared<ScriptedPanels>(),
                                                std::make_shared<LoginItem>(), desktop}));
            model = &adapter->model();
            return adapter;
        };
        services.forwarder = std::make_shared<ManualForwarder>();
        services.scheduler = std::make_shared<ManualScheduler>();
        services.app = std::make_shared<RecordingAppActions>();
        services.defaults = defaults;
        services.bundle = BundleInfo{m_proxy.bundleID, {}, {}};
        AppDelegate delegate(std::move(services));
        delegate.showWindow();
        QVERIFY(model);
        const auto app = [&](const QString& id) {
            const auto found = AppModelProbe::env(*model).registry()->application(id);
            return found.value_or(AppRef{});
        };

        // Router mode off: Notes does not declare plain text, so Quorvalen holds it and forwards it there.
        model->setHandler(app(notesID), Target::ext(QStringLiteral("txt")));
        changed(*model);
        model->clearHandler(Target::ext(QStringLiteral("csv")));
        changed(*model);
        model->setIsRouterMode(true);
        model->setHandler(app(editorID), Target::ext(QStringLiteral("md")));
        changed(*model);
        for (const QString& type : {plainText, markdown, csv})
            QCOMPARE(GioMime::query(type).defaultDesktopFile, desktopFile(m_proxy.bundleID));

        delegate.showPreferences(ShellModel::SettingsTab::general);
        ShellWindow* settings = delegate.preferencesWindow();
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        auto* uninstall = settings->findChild<QPushButton*>(QStringLiteral("uninstall"));
        QVERIFY(uninstall);
        QTest::mouseClick(uninstall, Qt::LeftButton);
        auto* sheet = settings->findChild<UninstallSheet*>();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        auto* keep = sheet->findChild<QPushButton*>(QStringLiteral("keepButton"));
        QVERIFY(keep);
        QTest::mouseClick(keep, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(desktop->terminations, 1, 30000);

        // Quorvalen's entry is gone, and the desktop's own tool names the routed apps.
        QVERIFY(!QFileInfo::exists(m_proxy.url.toLocalFile()));
        QCOMPARE(GioMime::query(plainText).defaultDesktopFile, desktopFile(notesID));
        QCOMPARE(GioMime::query(markdown).defaultDesktopFile, desktopFile(editorID));
        QCOMPARE(GioMime::query(csv).defaultDesktopFile, desktopFile(editorID));

        KeepReport leftToTheDesktop;
        leftToTheDesktop.unrouted = {csv};
        const QList<Alert> expected{{Alert::Style::Warning,
                                     AppCopy::Uninstall::doneTitle(),
                                     AppCopy::Uninstall::bundleNotTrashed() + QStringLiteral("\n\n") +
                                         AppCopy::Uninstall::keptIncomplete(leftToTheDesktop),
                                     {}}};
        QCOMPARE(alerts->shown, expected);
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestKeepAppsUninstall)
#include "tst_keepappsuninstall.moc"
