/*
 * Walks one desktop session from a user's existing defaults through apply, revert, routing and a
 * restart to uninstalling, and checks each result against what the `gio` tool reports. Qt Test
 * runs the private slots in the order they are declared, and this order is part of the test. Step
 * 1 fills m_env and m_resolved, and the later steps work on both and on the defaults and files the
 * steps before them left behind. Library calls that return tasks are driven to their end with
 * QCoro::waitFor, so each step is finished before the next begins.
 */
#include "AssocEnvironment.h"
#include "FixtureApps.h"
#include "GioMime.h"
#include "LinuxPlatform.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Resources.h"
#include "TestHome.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

// The whole library against the real desktop of the test home: GIO, the system MIME database, fixture
// applications that record how they were started, Quorvalen's own desktop entry and a real Secret Service.
// The steps build on each other, as one person's session would.
class TestEndToEnd : public QObject
{
    Q_OBJECT

    const QString writerID = QStringLiteral("org.example.Writer");
    const QString notesID = QStringLiteral("org.example.Notes");
    const QString readerID = QStringLiteral("org.example.Reader");
    const QString text = QStringLiteral("text/plain");
    const QString markdown = QStringLiteral("text/markdown");

    // Set in initTestCase and handed to each environment that start() builds, so the restarted one
    // in step 4 works with the same proxy and ports as the first.
    ProxyApp m_proxy;
    PlatformPorts m_ports;
    // Empty until step 1 assigns it, because the proxy and ports it is built from exist only after
    // initTestCase. The later steps and app() dereference it, so they need step 1 to have run.
    std::optional<AssocEnvironment> m_env;
    QList<Target> m_targets;
    // Filled in the order of m_targets: first() is txt, last() is md. Step 4 relies on this to
    // pick markdown alone.
    QList<ResolvedTarget> m_resolved;

    // Called in step 1 and again in step 4. The second environment shares no objects with m_env
    // except the proxy and ports passed in, so what it knows of routes and keys comes from what
    // was stored.
    AssocEnvironment start()
    {
        return AssocEnvironment::live(m_proxy, Resources::path(QStringLiteral("groups.json")),
                                      LinuxPlatform::standardDefaults(), m_ports);
    }

    // What `gio mime` names as the type's default: the independent witness.
    static QString gioDefault(const QString& type) { return GioMime::query(type).defaultDesktopFile; }

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }

    // Stops the whole run when the application is missing: QVERIFY returns without a value, so it
    // can't be used in a function that must return an AppRef.
    AppRef app(const QString& id) const
    {
        const auto found = m_env->registry()->application(id);
        if (!found)
            qFatal("%s is not installed", qPrintable(id));
        return *found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "runs inside its own session bus");
        OwnBundle::install(PlistReader());
        // The display name is the last dotted part, so "org.example.Writer" becomes "Writer". All
        // three applications claim both types, which lets the steps move either type between them.
        for (const QString& id : {writerID, notesID, readerID})
            FixtureApps::install({id, id.section(u'.', -1), {text, markdown}});
        FixtureApps::refreshDatabase();
        m_proxy = OwnEntryFixture::install();
        m_ports = LinuxPlatform::ports();
        // The order matters: m_resolved copies it, and later steps address the targets as first
        // and last.
        m_targets = {Target::ext(QStringLiteral("txt")), Target::ext(QStringLiteral("md"))};
    }

    void step1_liveEnvironmentReadsTheDesktop()
    {
        // A default the user had before Quorvalen, set with the desktop's own tool.
        for (const QString& type : {text, markdown}) {
            // execute() waits for the tool and returns its exit code, or a negative number if it
            // could not start or crashed, so 0 also proves that `gio` ran.
            QCOMPARE(QProcess::execute(QStringLiteral("gio"),
                                       {QStringLiteral("mime"), type, desktopFile(writerID)}),
                     0);
            QCOMPARE(gioDefault(type), desktopFile(writerID));
        }

        // Started only after the defaults are set, so that the scan below finds Writer as the
        // handler from before.
        m_env = start();
        QCOMPARE(m_env->locations(), Locations(TestHome::localDataDir(), TestHome::portableDataDir()));
        // Holds on the first start only; step 4 checks the opposite after the restart.
        QVERIFY2(m_env->ledger()->key().isNew(), "the key went into the Secret Service");

        auto reading = m_env->readCache(m_targets, {}, {});
        const HandlerCache cache = QCoro::waitFor(std::move(reading));
        for (const Target& target : m_targets) {
            QVERIFY(cache.resolved.contains(target.key()));
            m_resolved.append(*cache.resolved.constFind(target.key()));
        }
        QCOMPARE(m_resolved.last().typeIdentifier(), std::optional(markdown));
        QMap<QString, Runner> current;
        // Associations already held by the proxy are left out, as a baseline naming it would make
        // the uninstall hand a type back to Quorvalen itself.
        for (auto it = cache.handlersByAssociation.cbegin(); it != cache.handlersByAssociation.cend(); ++it)
            if (!m_proxy.isSelf(it.value()))
                current.insert(it.key(), Runner(it.value()));
        m_env->baselines()->record(current);
        // The handler's URL points at a desktop file, and its last path part,
        // "org.example.Writer.desktop", is the form `gio` prints.
        QCOMPARE(QFileInfo(cache.handlers.value(QStringLiteral("txt")).url.toLocalFile()).fileName(),
                 gioDefault(text));
        QCOMPARE(m_env->baselines()->handler(Association::contentType(markdown))->bundleID, writerID);
    }

    void step2_applyIsWhatTheDesktopSees()
    {
        // An engine must outlive the change it runs.
        AssociationEngine applyingEngine = m_env->engine();
        auto applying = applyingEngine.apply(m_resolved, app(notesID), QStringLiteral("Notes"));
        const QList<ApplyResult> results = QCoro::waitFor(std::move(applying));
        QCOMPARE(results.size(), 2);
        for (const ApplyResult& result : results)
            QCOMPARE(result.status, ApplyStatus::native());
        QCOMPARE(gioDefault(text), desktopFile(notesID));
        QCOMPARE(gioDefault(markdown), desktopFile(notesID));
        // One apply over two targets leaves one snapshot, not two; step 3 reverts exactly this
        // one.
        const QList<HandlerSnapshot> snapshots = m_env->snapshots()->snapshots();
        QCOMPARE(snapshots.size(), 1);
        QVERIFY(snapshots.first().isSignedBy(m_env->ledger()->key()));
    }

    void step3_revertRestoresTheFirstHandlers()
    {
        // Both types go from Notes back to Writer, which leaves text/plain in its baseline state
        // for the rest of the session.
        AssociationEngine revertingEngine = m_env->engine();
        auto reverting = revertingEngine.revert(m_env->snapshots()->snapshots().first());
        const QList<ApplyResult> results = QCoro::waitFor(std::move(reverting));
        QCOMPARE(results.size(), 2);
        QCOMPARE(gioDefault(text), desktopFile(writerID));
        QCOMPARE(gioDefault(markdown), desktopFile(writerID));
    }

    void step4_routerModeRoutesThroughQuorvalen()
    {
        RouterSettings(m_env->routerMode()).setOn(true);
        AssociationEngine applyingEngine = m_env->engine();
        // Only markdown is applied, so text/plain stays with Writer. The counts in step 6 follow
        // from this.
        auto applying = applyingEngine.apply({m_resolved.last()}, app(readerID), QStringLiteral("Reader"));
        QCOMPARE(QCoro::waitFor(std::move(applying)).first().status, ApplyStatus::proxied());
        // The desktop now names the proxy's own entry as the default; that Reader is the real
        // destination is known only from the stored route.
        QCOMPARE(gioDefault(markdown), QFileInfo(m_proxy.url.toLocalFile()).fileName());
        QCOMPARE(m_env->routes()->route(markdown)->targetBundleID, readerID);

        // A restart: a second environment reads the route back and trusts its signature.
        const AssocEnvironment restarted = start();
        QVERIFY(!restarted.ledger()->key().isNew());
        QVERIFY(restarted.routes()->route(markdown));
        QVERIFY(restarted.routes()->rejected().isEmpty());
        const QString path =
            QDir(TestHome::makeFolder(QStringLiteral("docs"))).filePath(QStringLiteral("notes.md"));
        TestHome::writeFile(path, "# Notes\n");
        const ProxyRouter::Plan plan = restarted.router().plan({QUrl::fromLocalFile(path)}, WebRouting());
        QCOMPARE(plan.grouped.size(), 1);
        QCOMPARE(plan.grouped.first().app.bundleID, readerID);

        // Forwarding it reaches the app with the file.
        QVERIFY(m_ports.handlers->open(plan.grouped.first().urls, plan.grouped.first().app.url));
        // The launched application is a separate process that records its start a little later, so
        // the record is waited for before it is read.
        QVERIFY(FixtureApps::waitForLaunches(readerID, 1));
        QCOMPARE(FixtureApps::recordedLaunches(readerID).first(), QStringList{path});
    }

    void step5_handEditedChoosersAreListed()
    {
        const Chooser chooser{m_targets.first(), {Runner(app(notesID)), Runner(app(writerID))}, {}};
        (void)m_env->chooserStore().save(ChooserSet({chooser}));
        // The store's own save does not count as an outside change, which makes the single change
        // found below the work of the direct write.
        QVERIFY(m_env->outsideChanges().isEmpty());
        // Written straight to the file, past the store's save(), as a text editor would do it.
        TestHome::writeFile(m_env->chooserStore().file().path(), "[]");
        const QList<GuardedFile> changed = m_env->outsideChanges();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().path(), m_env->chooserStore().file().path());
    }

    void step6_uninstallHandsEverythingBack()
    {
        const QString local = m_env->locations().local;
        // Stands for a file of the user's in the data folder, which the removal below must leave
        // alone.
        TestHome::writeFile(QDir(local).filePath(QStringLiteral("my notes.txt")), "mine\n");
        const Uninstaller uninstaller = m_env->uninstaller();
        // Only markdown counts: step 4 gave it to the proxy, while text/plain went back to Writer
        // in step 3.
        QCOMPARE(QCoro::waitFor(uninstaller.changedAssociationCount(m_env->proxy().ref())), 1);

        auto restoring = uninstaller.restoreBaselines();
        const UninstallReport report = QCoro::waitFor(std::move(restoring));
        QVERIFY(report.isClean());
        QCOMPARE(report.restored, QStringList{markdown});
        // Every other recorded handler (the scan found more types than the two targets) is still in place.
        QVERIFY(report.unchanged.contains(text));
        // One less than the baselines, for the restored markdown: with five recorded, four would
        // be unchanged.
        QCOMPARE(report.unchanged.size(), m_env->baselines()->all().size() - 1);
        QCOMPARE(gioDefault(text), desktopFile(writerID));
        QCOMPARE(gioDefault(markdown), desktopFile(writerID));

        uninstaller.removeFiles(true);
        // Hidden entries and folders are listed too, so anything left over besides the user's file
        // fails the comparison.
        QCOMPARE(QDir(local).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("my notes.txt")});
        for (const QString& name : Locations::portableFileNames())
            QVERIFY(!QFile::exists(QDir(m_env->locations().portable).filePath(name)));
    }
};

QUORVALEN_TEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
