#include "support/AppModelProbe.h"
#include "support/LiveModel.h"
#include "support/ModelDoubles.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "AppRemains.h"
#include "AssocEnvironment.h"
#include "BundleInfo.h"
#include "FixtureApps.h"
#include "GioMime.h"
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

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// The model over the live desktop of the test home, with a real Secret Service on this test's own bus:
// GIO, fixture applications, Quorvalen's own desktop entry, the settings file and the autostart entry. The
// steps build on each other as one person's use would, and end with the uninstall.
class TestModelEndToEnd : public QObject
{
    Q_OBJECT

    const QString writerID = QStringLiteral("org.example.Writer");
    const QString notesID = QStringLiteral("org.example.Notes");
    const QString text = QStringLiteral("text/plain");
    const QString markdown = QStringLiteral("text/markdown");

    ProxyApp m_proxy;
    PlatformPorts m_ports;
    std::shared_ptr<JsonUserDefaults> m_defaults;
    std::shared_ptr<LoginItem> m_loginItem;
    std::shared_ptr<ScriptedAlerts> m_alerts;
    std::shared_ptr<ScriptedPanels> m_panels;
    std::shared_ptr<RecordingDesktopActions> m_desktop;

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }
    static QString local() { return TestHome::localDataDir(); }

    // A run of the program, with fresh doubles for what it asks of the user and the desktop.
    std::unique_ptr<AppModel> start()
    {
        m_alerts = std::make_shared<ScriptedAlerts>();
        m_panels = std::make_shared<ScriptedPanels>();
        m_desktop = std::make_shared<RecordingDesktopActions>();
        return startLiveModel(m_proxy, m_ports, m_defaults,
                              AppModelServices{m_defaults, m_alerts, m_panels, m_loginItem, m_desktop});
    }

    AppRef app(const AppModel& model, const QString& id) const
    {
        const auto found = AppModelProbe::env(model).registry()->application(id);
        if (!found)
            qFatal("%s is not installed", qPrintable(id));
        return *found;
    }

    // Every file under the folder with its content.
    static QStringList contents(const QString& folder)
    {
        QStringList listed;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            listed.append(QDir(folder).relativeFilePath(path) + u'=' +
                          QString::fromLatin1(JSONFile::read(path).value_or(QByteArray()).toBase64()));
        }
        listed.sort();
        return listed;
    }
    static void waitForMessage(const AppModel& model)
    {
        QTRY_VERIFY_WITH_TIMEOUT(model.message().has_value(), 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Never the real session bus: only the private one this test was started in.
        QVERIFY2(qgetenv("QUORVALEN_TEST_OWN_BUS") == "1", "run through with-keyring.sh");
        // The portable files follow the sync setting, as in the program.
        qunsetenv("ASSOC_PORTABLE_DIR");
        OwnBundle::install(PlistReader());
        for (const QString& id : {writerID, notesID})
            FixtureApps::install({id, id.section(u'.', -1), {text, markdown}});
        FixtureApps::refreshDatabase();
        for (const QString& type : {text, markdown})
            QCOMPARE(QProcess::execute(QStringLiteral("gio"),
                                       {QStringLiteral("mime"), type, desktopFile(writerID)}),
                     0);
        m_proxy = OwnEntryFixture::install();
        m_ports = LinuxPlatform::ports();
        m_defaults =
            std::make_shared<JsonUserDefaults>(JsonUserDefaults::standardPath(BundleInfo::main().identifier));
        m_loginItem = std::make_shared<LoginItem>();
    }

    // After the key changed, every ledger entry fails its seal. Keeping Quorvalen's version must keep both
    // guarded files, which are then trusted under the new key.
    void step1_afterAKeyChange_keepMineKeepsBothGuardedFiles()
    {
        Runner notes;
        {
            const auto model = start();
            notes = Runner(app(*model, notesID));
            model->setLinkRunner(app(*model, notesID));
            (void)AppModelProbe::env(*model).chooserStore().save(
                ChooserSet({Chooser{Target::ext(QStringLiteral("md")), {notes}, {}}}));
        }
        const Locations locations(local(), local());
        const auto web = JSONFile::read(locations.webRoutingFile());
        const auto choosers = JSONFile::read(locations.choosersFile());
        QVERIFY(web && choosers);

        IntegrityKey::remove(BundleInfo::main(), *m_ports.keychain);
        const auto model = start();
        QVERIFY(AppModelProbe::env(*model).ledger()->key().isNew());
        model->reviewOutsideChanges(); // Return: keep mine
        QCOMPARE(m_alerts->shown.size(), 1);
        QCOMPARE(m_alerts->shown[0].message, AppCopy::Integrity::settingsTitle());
        QCOMPARE(JSONFile::read(locations.webRoutingFile()), web);
        QCOMPARE(JSONFile::read(locations.choosersFile()), choosers);
        QCOMPARE(model->webRouting().linkRunner, std::optional(notes));
        QCOMPARE(model->choosers().all().size(), 1);
        QVERIFY(AppModelProbe::env(*model).outsideChanges().isEmpty());
    }

    void step2_syncToACustomFolderAndBack_thenAFailingCopy()
    {
        const auto model = start();
        const QString folder = TestHome::makeFolder(QStringLiteral("Synced"));
        const QStringList portable{QStringLiteral("choosers.json"), QStringLiteral("groups.json"),
                                   QStringLiteral("web.json")};
        m_panels->folders = {folder};
        model->setSync(SyncMode::custom);
        waitForMessage(*model);
        QCOMPARE(*model->message(), AppCopy::Sync::adopted(QFileInfo(folder).fileName()));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), portable);
        QCOMPARE(m_defaults->value(QStringLiteral("syncMode")),
                 std::optional(QVariant(QStringLiteral("custom"))));
        QCOMPARE(AppModelProbe::env(*model).locations().portable, folder);

        // Changed in the sync folder, then brought back.
        model->setMessage(std::nullopt);
        (void)AppModelProbe::env(*model).chooserStore().save(ChooserSet());
        model->setSync(SyncMode::off);
        waitForMessage(*model);
        QCOMPARE(*model->message(), AppCopy::Sync::off());
        QCOMPARE(AppModelProbe::env(*model).locations(), Locations(local(), local()));
        QCOMPARE(JSONFile::read(QDir(local()).filePath(QStringLiteral("choosers.json"))),
                 JSONFile::read(QDir(folder).filePath(QStringLiteral("choosers.json"))));
        QVERIFY(model->choosers().isEmpty());
        QVERIFY(AppModelProbe::env(*model).outsideChanges().isEmpty());

        // The folder a switch to iCloud Drive would use is under a regular file: no copy can be made.
        const QString drive =
            QDir::home().filePath(QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs"));
        TestHome::writeFile(drive + QStringLiteral("/Quorvalen"), "a file where the folder belongs");
        const QStringList before = contents(local());
        const QStringList keys{QStringLiteral("syncMode"), QStringLiteral("syncFolderPath"),
                               QStringLiteral("iCloudSyncEnabled")};
        QList<std::optional<QVariant>> settingsBefore;
        for (const QString& key : keys)
            settingsBefore.append(m_defaults->value(key));
        model->setMessage(std::nullopt);
        model->setSync(SyncMode::iCloud);
        waitForMessage(*model);
        QCOMPARE(*model->message(),
                 AppCopy::Sync::failed({QStringLiteral("groups.json"), QStringLiteral("web.json"),
                                        QStringLiteral("choosers.json")}));
        QCOMPARE(model->syncMode(), SyncMode::off);
        for (qsizetype i = 0; i < keys.size(); ++i)
            QCOMPARE(m_defaults->value(keys[i]), settingsBefore[i]);
        QCOMPARE(contents(local()), before);
        QVERIFY(QDir(QDir::home().filePath(QStringLiteral("Library"))).removeRecursively());
    }

    void step3_uninstallWithRestore_leavesNoTrace()
    {
        const auto model = start();
        // Quorvalen changed the handlers since it first saw them.
        {
            QList<ResolvedTarget> resolved;
            for (const QString& key : {QStringLiteral("txt"), QStringLiteral("md")}) {
                const auto found = model->cache().resolved.constFind(key);
                QVERIFY(found != model->cache().resolved.constEnd());
                resolved.append(*found);
            }
            AssociationEngine engine = AppModelProbe::env(*model).engine();
            auto applying = engine.apply(resolved, app(*model, notesID), QStringLiteral("Notes"));
            const QList<ApplyResult> results = QCoro::waitFor(std::move(applying));
            QCOMPARE(results.size(), 2);
        }
        QCOMPARE(GioMime::query(text).defaultDesktopFile, desktopFile(notesID));
        QCOMPARE(GioMime::query(markdown).defaultDesktopFile, desktopFile(notesID));
        // Quorvalen itself holds a type, as in router mode: it is named in the user's list.
        const QString pdf = QStringLiteral("application/pdf");
        {
            auto holding = AppModelProbe::env(*model).writer()->setDefaultApplication(
                m_proxy.ref(), Association::contentType(pdf));
            QVERIFY(QCoro::waitFor(std::move(holding)));
        }
        const QString userList = TestHome::configHome() + QStringLiteral("/mimeapps.list");
        QVERIFY(JSONFile::read(userList)->contains(desktopFile(m_proxy.bundleID).toUtf8()));

        model->setLaunchesAtLogin(true);
        const QString userFile = QDir(local()).filePath(QStringLiteral("my notes.txt"));
        TestHome::writeFile(userFile, "mine");
        const QString entry = QDir(TestHome::dataHome())
                                  .filePath(QStringLiteral("applications/") + desktopFile(m_proxy.bundleID));
        QVERIFY(QFileInfo::exists(m_loginItem->entryPath()));
        QVERIFY(QFileInfo::exists(m_defaults->path()));
        QVERIFY(QFileInfo::exists(entry));
        QVERIFY(std::holds_alternative<Keychain::Found>(
            m_ports.keychain->lookup(BundleInfo::main().identifier, IntegrityKey::keychainAccount)));
        QVERIFY(QFileInfo::exists(QDir(local()).filePath(QStringLiteral("baselines.json"))));

        model->uninstall(true, false);
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop->terminations, 1, 30000);

        // The first handlers are back, as the desktop's own tool reports them, and nothing in the user's list
        // names Quorvalen any more.
        QCOMPARE(GioMime::query(text).defaultDesktopFile, desktopFile(writerID));
        QCOMPARE(GioMime::query(markdown).defaultDesktopFile, desktopFile(writerID));
        QVERIFY2(!JSONFile::read(userList)->contains(desktopFile(m_proxy.bundleID).toUtf8()),
                 JSONFile::read(userList)->constData());
        QTRY_VERIFY(GioMime::query(pdf).defaultDesktopFile != desktopFile(m_proxy.bundleID));
        // Quorvalen's files are gone; the user's file and the copies the sync switch moved aside stay.
        for (const QString& name :
             {QStringLiteral("routes.json"), QStringLiteral("baselines.json"), QStringLiteral("groups.json"),
              QStringLiteral("web.json"), QStringLiteral("choosers.json"), QStringLiteral("snapshots"),
              QStringLiteral("integrity")})
            QVERIFY2(!QFileInfo::exists(QDir(local()).filePath(name)), qPrintable(name));
        const QStringList left = QDir(local()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(left.contains(QStringLiteral("my notes.txt")));
        for (const QString& name : left)
            QVERIFY2(name == u"my notes.txt" || name.contains(QStringLiteral(" (replaced ")),
                     qPrintable(name));
        // And its traces outside the data folder.
        QVERIFY(!QFileInfo::exists(m_loginItem->entryPath()));
        QVERIFY(!QFileInfo::exists(m_defaults->path()));
        QVERIFY(!QFileInfo::exists(entry));
        QVERIFY(std::holds_alternative<Keychain::Missing>(
            m_ports.keychain->lookup(BundleInfo::main().identifier, IntegrityKey::keychainAccount)));
        // A clean restore ends with the one alert that tells, as information, what is left to the package
        // manager.
        QCOMPARE(m_alerts->shown, QList<Alert>({{Alert::Style::Informational,
                                                 AppCopy::Uninstall::doneTitle(),
                                                 AppCopy::Uninstall::bundleNotTrashed(ProgramCopy::running()),
                                                 {}}}));
    }
};

QUORVALEN_TEST_MAIN(TestModelEndToEnd)
#include "tst_modelendtoend.moc"
