#include "support/ModelDoubles.h"

#include "AppModel.h"
#include "AssocEnvironment.h"
#include "FixtureApps.h"
#include "GioMime.h"
#include "InMemoryDefaults.h"
#include "JSONFile.h"
#include "LinuxPlatform.h"
#include "LoginItem.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Resources.h"
#include "TestHome.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// The model over the live environment of the test home: GIO, the system MIME database, fixture applications,
// Quorvalen's own desktop entry and the built-in categories. What the model shows must be what the desktop's
// own tools report.
class TestLiveEnvironment : public QObject
{
    Q_OBJECT

    const QString writerID = QStringLiteral("org.example.Writer");
    const QString notesID = QStringLiteral("org.example.Notes");
    const QString text = QStringLiteral("text/plain");
    const QString markdown = QStringLiteral("text/markdown");

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }

private Q_SLOTS:
    void initTestCase()
    {
        OwnBundle::install(PlistReader());
        for (const QString& id : {writerID, notesID})
            FixtureApps::install({id, id.section(u'.', -1), {text, markdown}});
        FixtureApps::refreshDatabase();
        // Defaults the user had before Quorvalen, set with the desktop's own tool.
        QCOMPARE(
            QProcess::execute(QStringLiteral("gio"), {QStringLiteral("mime"), text, desktopFile(writerID)}),
            0);
        QCOMPARE(QProcess::execute(QStringLiteral("gio"),
                                   {QStringLiteral("mime"), markdown, desktopFile(notesID)}),
                 0);
    }

    void modelStartsOnTheLiveDesktop()
    {
        const ProxyApp proxy = OwnEntryFixture::install();
        const QString builtIn = Resources::path(QStringLiteral("groups.json"));
        const std::shared_ptr<UserDefaults> defaults = LinuxPlatform::standardDefaults();
        defaults->setValue(QStringLiteral("sidebarSelection"), QStringLiteral("group:plain-text"));
        const AssocEnvironment env = AssocEnvironment::live(proxy, builtIn, defaults, LinuxPlatform::ports());
        AppModelServices services{defaults, std::make_shared<ScriptedAlerts>(),
                                  std::make_shared<ScriptedPanels>(), std::make_shared<LoginItem>(),
                                  std::make_shared<RecordingDesktopActions>()};

        AppModel model(env, builtIn, {}, {}, SelectionStore(defaults), services);
        QSignalSpy installs(&model, &AppModel::cacheChanged);
        QCOMPARE(model.selectedGroup()->name, QStringLiteral("Plain Text"));
        QVERIFY(!model.launchesAtLogin());
        // Until the first read arrives the rows know no handler.
        for (const TargetRow& row : model.rows())
            QVERIFY(!row.handler);
        QVERIFY(installs.wait(20000));

        // The rows of the category show what `gio mime` reports.
        QHash<QString, TargetRow> rows;
        for (const TargetRow& row : model.rows())
            rows.insert(row.target.key(), row);
        QVERIFY(rows.contains(QStringLiteral("txt")) && rows.contains(QStringLiteral("md")));
        for (const auto& [key, type] :
             {std::pair(QStringLiteral("txt"), text), std::pair(QStringLiteral("md"), markdown)}) {
            const TargetRow row = rows.value(key, TargetRow(Target::ext(key)));
            QVERIFY2(row.handler, qPrintable(key));
            QCOMPARE(QFileInfo(row.handler->url.toLocalFile()).fileName(),
                     GioMime::query(type).defaultDesktopFile);
            QCOMPARE(row.resolved->typeIdentifier(), std::optional(type));
            QStringList candidates;
            for (const AppRef& app : row.candidates)
                candidates.append(app.bundleID);
            QVERIFY2(candidates.contains(writerID) && candidates.contains(notesID),
                     qPrintable(candidates.join(u',')));
        }

        // The first read recorded the current handlers as baselines, on disk.
        const auto stored = JSONFile::read(env.locations().baselinesFile());
        QVERIFY(stored);
        const QJsonObject baselines = QJsonDocument::fromJson(*stored).object();
        QCOMPARE(baselines.value(text).toObject().value(QStringLiteral("bundleID")).toString(), writerID);
        QCOMPARE(baselines.value(markdown).toObject().value(QStringLiteral("bundleID")).toString(), notesID);

        // The apps in use count what they open among the known types.
        QStringList inUse;
        for (const AppUse& use : model.appsInUse())
            inUse.append(use.app.bundleID);
        QVERIFY(inUse.contains(writerID));
        QVERIFY(!inUse.contains(proxy.bundleID));

        // Launch at login through the real autostart entry of the test home.
        model.setLaunchesAtLogin(true);
        QVERIFY(model.launchesAtLogin());
        QVERIFY(
            QFileInfo::exists(TestHome::configHome() + QStringLiteral("/autostart/") + LoginItem::fileName));
        model.setLaunchesAtLogin(false);
        QVERIFY(!model.launchesAtLogin());
        QVERIFY(!model.message());
    }
};

QUORVALEN_TEST_MAIN(TestLiveEnvironment)
#include "tst_liveenvironment.moc"
