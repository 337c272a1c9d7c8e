#include "support/AppModelProbe.h"
#include "support/LiveModel.h"
#include "support/ModelDoubles.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "AppRemains.h"
#include "AssocEnvironment.h"
#include "BundleInfo.h"
#include "FixtureApps.h"
#include "IntegrityKey.h"
#include "JSONFile.h"
#include "JsonUserDefaults.h"
#include "LinuxPlatform.h"
#include "LoginItem.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Resources.h"
#include "TestHome.h"
#include "ports/Keychain.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// One person's ordinary first use, over the live desktop of a fresh test home with a real Secret Service on
// this test's own bus: the first start makes the keyring item, then Quorvalen takes the browser slot, adopts
// a sync folder that already holds a setup, exports a backup and imports it again. Nothing of that is an
// edit made outside Quorvalen, so the next start asks nothing and sets nothing aside.
class TestOrdinaryUse : public QObject
{
    Q_OBJECT

    const QString browserID = QStringLiteral("org.example.Firefly");
    const QString otherBrowserID = QStringLiteral("org.example.Atlas");
    const QString writerID = QStringLiteral("org.example.Writer");

    ProxyApp m_proxy;
    PlatformPorts m_ports;
    std::shared_ptr<JsonUserDefaults> m_defaults;
    std::shared_ptr<ScriptedAlerts> m_alerts;
    std::shared_ptr<ScriptedPanels> m_panels;

    static QString local() { return TestHome::localDataDir(); }

    // A run of the program, past the review it starts every interactive run with.
    std::unique_ptr<AppModel> start()
    {
        m_alerts = std::make_shared<ScriptedAlerts>();
        m_panels = std::make_shared<ScriptedPanels>();
        auto model =
            startLiveModel(m_proxy, m_ports, m_defaults,
                           AppModelServices{m_defaults, m_alerts, m_panels, std::make_shared<LoginItem>(),
                                            std::make_shared<RecordingDesktopActions>()});
        model->reviewOutsideChanges();
        return model;
    }

    static void waitForMessage(AppModel& model)
    {
        QTRY_VERIFY_WITH_TIMEOUT(model.message().has_value(), 10000);
    }

    // The guarded files that no longer match their ledger entries, checked with the run's key but without
    // the adoption a new key allows, so that the check itself records nothing.
    static QStringList apartFromLedger(const AppModel& model)
    {
        const AssocEnvironment& env = AppModelProbe::env(model);
        const IntegrityLedger& ledger = *env.ledger();
        const IntegrityLedger checking(ledger.directory(), IntegrityKey(ledger.key().key(), false));
        QStringList apart;
        for (const QString& path : {env.locations().baselinesFile(), env.webRoutingStore().file().path(),
                                    env.chooserStore().file().path()}) {
            const QString name = QFileInfo(path).fileName();
            if (!checking.verdict(name, JSONFile::read(path)).isTrusted())
                apart.append(name);
        }
        return apart;
    }

    // Whatever a save set aside beside the local files: a file it could not read or did not trust.
    static QStringList setAside()
    {
        return QDir(local()).entryList({QStringLiteral("* (unverified *"), QStringLiteral("* (unreadable *")},
                                       QDir::Files | QDir::Hidden);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Never the real session bus: only the private one this test was started in.
        QVERIFY2(qgetenv("QUORVALEN_TEST_OWN_BUS") == "1", "run through with-keyring.sh");
        // The portable files follow the sync setting, as in the program.
        qunsetenv("ASSOC_PORTABLE_DIR");
        OwnBundle::install(PlistReader());
        const QStringList web{QStringLiteral("x-scheme-handler/http"),
                              QStringLiteral("x-scheme-handler/https"), QStringLiteral("text/html")};
        FixtureApps::install({browserID, QStringLiteral("Firefly"), web});
        FixtureApps::install({otherBrowserID, QStringLiteral("Atlas"), web});
        FixtureApps::install({writerID, QStringLiteral("Writer"), {QStringLiteral("text/plain")}});
        FixtureApps::refreshDatabase();
        for (const QString& type : web)
            QCOMPARE(QProcess::execute(QStringLiteral("gio"), {QStringLiteral("mime"), type,
                                                               browserID + QStringLiteral(".desktop")}),
                     0);
        m_proxy = OwnEntryFixture::install();
        m_ports = LinuxPlatform::ports();
        m_defaults =
            std::make_shared<JsonUserDefaults>(JsonUserDefaults::standardPath(BundleInfo::main().identifier));
    }

    void secondStartAfterOrdinaryUse_asksNothing()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("Synced"));
        const QString backup = QDir(TestHome::makeFolder(QStringLiteral("Backups")))
                                   .filePath(QStringLiteral("Quorvalen.quorvalen"));
        {
            const auto model = start();
            // The first start made the keyring item.
            const IntegrityKey& key = AppModelProbe::env(*model).ledger()->key();
            QVERIFY(key.isNew());
            // What this run seals, the next one verifies: the keyring keeps the very key.
            const Keychain::Lookup kept = m_ports.keychain->lookup(
                IntegrityKey::keychainService(BundleInfo::main()), IntegrityKey::keychainAccount);
            QVERIFY(std::holds_alternative<Keychain::Found>(kept));
            QCOMPARE(std::get<Keychain::Found>(kept).data, key.key());
            QVERIFY(m_alerts->shown.isEmpty());
            QCOMPARE(apartFromLedger(*model), QStringList());

            model->takeBrowserSlot();
            QTRY_VERIFY_WITH_TIMEOUT(model->holdsBrowserSlot(), 10000);
            QVERIFY(!model->message());
            QCOMPARE(apartFromLedger(*model), QStringList());

            // The sync folder already holds a setup (from another computer): Quorvalen adopts it.
            QVERIFY(
                JSONFile::save(QList<Profile>{Profile{QStringLiteral("p1"), QStringLiteral("Elsewhere"), {}}},
                               QDir(folder).filePath(QStringLiteral("profiles.json"))));
            m_panels->folders = {folder};
            model->setSync(SyncMode::custom);
            QTRY_VERIFY(model->pendingCloudFiles().has_value());
            model->finishSync(SyncMode::custom, folder, SyncStart::adoptCloud);
            waitForMessage(*model);
            QCOMPARE(*model->message(), AppCopy::Sync::adopted(QFileInfo(folder).fileName()));
            QCOMPARE(apartFromLedger(*model), QStringList());

            model->setMessage(std::nullopt);
            m_panels->filesToSave = {backup};
            model->exportSettings();
            QCOMPARE(model->message().value_or(QString()),
                     AppCopy::Message::exported(model->groups().size(), model->profiles().size(),
                                                model->choosers().all().size(), model->appGroups().size()));
            QCOMPARE(apartFromLedger(*model), QStringList());

            model->setMessage(std::nullopt);
            m_panels->filesToOpen = {backup};
            model->importSettings();
            QCOMPARE(model->message().value_or(QString()),
                     AppCopy::Message::imported(model->groups().size(), model->profiles().size(),
                                                model->choosers().all().size(), model->appGroups().size()));
            // Let the read the import started finish, as it would before anyone quits.
            QSignalSpy installed(model.get(), &AppModel::cacheChanged);
            QVERIFY(installed.wait(20000));
            QVERIFY(m_alerts->shown.isEmpty());
            QCOMPARE(apartFromLedger(*model), QStringList());
        }

        const auto model = start();
        QVERIFY(!AppModelProbe::env(*model).ledger()->key().isNew());
        QCOMPARE(m_alerts->shown, QList<Alert>());
        QVERIFY(AppModelProbe::env(*model).outsideChanges().isEmpty());
        QCOMPARE(setAside(), QStringList());
        QVERIFY(model->holdsBrowserSlot());
        QCOMPARE(model->webRouting().linkRunner.value_or(Runner()).bundleID, browserID);
    }
};

QUORVALEN_TEST_MAIN(TestOrdinaryUse)
#include "tst_ordinaryuse.moc"
