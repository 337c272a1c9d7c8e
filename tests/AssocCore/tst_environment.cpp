/*
 * Checks an AssocEnvironment built by its live factory over temporary folders and a fake handler
 * database, keychain and defaults. Setup names the folders through environment variables and holds
 * the fakes, so it must exist before live() is called, and a second live() on one Setup plays a
 * later run of the program. The cases change routes, baselines, snapshots, choosers and web
 * routing through the environment, then look at the result through the same environment, a fresh
 * one, or the raw files on disk. Raw writes stand for edits made behind the program's back, and
 * swapped in-memory services let the cache cases control what a read finds.
 */
#include "AssocEnvironment.h"
#include "BundleInfo.h"
#include "FakeHandlerDatabase.h"
#include "FileRouteStore.h"
#include "InMemoryDefaults.h"
#include "InMemoryDiscovery.h"
#include "InMemoryKeychain.h"
#include "InMemoryRegistry.h"
#include "InMemoryTypes.h"
#include "JSONFile.h"
#include "MimeContentTypes.h"
#include "OpenedFiles.h"
#include "RecordedLog.h"
#include "ScriptedWriter.h"
#include "Signposts.h"
#include "TestApps.h"
#include "TestHome.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTest>
#include <QThread>

namespace {

const QString textPlain = QStringLiteral("text/plain");
const QString editorPath = QStringLiteral("/apps/editor.desktop");
const QString viewerPath = QStringLiteral("/apps/viewer.desktop");
const QString proxyPath = QStringLiteral("/apps/org.quorvalen.Quorvalen.desktop");
// Built from textPlain and proxyPath, so it must stay below them: constants at file scope in one
// source file are initialised from top to bottom. Setup registers the same path and bundle ID in
// the database, which lets the engine case recognise the proxy as the default application.
const ProxyApp proxy{QStringLiteral("org.quorvalen.Quorvalen"), QUrl::fromLocalFile(proxyPath), {textPlain}};

// Notes, at each lookup, whether the local folder was already there.
class WatchingKeychain final : public InMemoryKeychain
{
public:
    QString localFolder;
    // One entry per lookup, in call order, so the length of the list also tells how many lookups
    // were made.
    QList<bool> localFolderExisted;

    Lookup lookup(const QString& service, const QString& account) override
    {
        // Noted before the base class answers, so the entry shows the folder as it was when the
        // key was asked for, even when lookupOutcome makes the lookup fail.
        localFolderExisted.append(QDir(localFolder).exists());
        return InMemoryKeychain::lookup(service, account);
    }
};

// Notes every interval and whether it came from the GUI thread.
class ThreadSink final : public SignpostSink
{
public:
    void begin(const char* name) override { note(QStringLiteral("begin:"), name); }
    void end(const char* name) override { note(QStringLiteral("end:"), name); }
    QStringList events;
    QList<bool> onGuiThread;

private:
    // Both lists grow under one lock, so entry n of events and entry n of onGuiThread describe the
    // same call even when intervals come from several threads. The prefix and name are joined as
    // they are: "begin:" and "Cache read" give "begin:Cache read".
    void note(const QString& prefix, const char* name)
    {
        QMutexLocker lock(&m_mutex);
        events.append(prefix + QString::fromUtf8(name));
        onGuiThread.append(QThread::currentThread() == QCoreApplication::instance()->thread());
    }
    // Guards both lists while they are written. The case reads them without it, which holds
    // because it first waits for the work to finish and puts the previous sink back.
    QMutex m_mutex;
};

// The database, keychain and defaults are shared pointers kept here, so they outlive an
// environment made by live() and carry their contents into the next one. The folder variables
// belong to the whole process: a second Setup would redirect later live() calls of the first.
struct Setup
{
    // Names a subfolder that the constructor does not create; makeFolder is asked for its parent.
    // Creating it is left to live(), and without that gap the check that the folder comes before
    // the key would prove nothing.
    QString local;
    QString portable;
    std::shared_ptr<FakeHandlerDatabase> database = std::make_shared<FakeHandlerDatabase>();
    std::shared_ptr<WatchingKeychain> keychain = std::make_shared<WatchingKeychain>();
    std::shared_ptr<InMemoryDefaults> defaults = std::make_shared<InMemoryDefaults>();

    // Fresh data folders for one case, named through the environment as the running program names them.
    Setup()
        : local(TestHome::makeFolder(QStringLiteral("local")) + QStringLiteral("/Quorvalen"))
        , portable(TestHome::makeFolder(QStringLiteral("portable")))
    {
        // live() is handed no paths, so these variables are how the two folders reach it.
        // encodeName turns the path into the byte form that file names have on this platform.
        qputenv("ASSOC_LOCAL_DIR", QFile::encodeName(local));
        qputenv("ASSOC_PORTABLE_DIR", QFile::encodeName(portable));
        keychain->localFolder = local;
        database->addType(textPlain);
        database->addBundle(editorPath, QStringLiteral("org.example.Editor"));
        database->addBundle(viewerPath, QStringLiteral("org.example.Viewer"));
        database->addBundle(proxyPath, proxy.bundleID);
        database->setCandidates(textPlain, {editorPath, viewerPath, proxyPath});
    }

    // A key already kept from an earlier run.
    void keepKey()
    {
        // Stored under the service and account that the key is looked up by, so the next live()
        // finds a key and makes none. That changes the outcome for files without a ledger entry:
        // with a kept key they are not adopted, with a new key they are. The bytes are random, so
        // no case may rely on their value.
        keychain->items.insert(
            {IntegrityKey::keychainService(BundleInfo::main()), IntegrityKey::keychainAccount},
            {IntegrityKey::randomKeyBytes(), IntegrityKey::keychainLabel});
    }

    // Builds a new environment on each call but passes the same database, keychain and defaults.
    // Cases that need a second run call it again instead of copying the first environment, because
    // a copy would share the stores already in memory.
    AssocEnvironment live() const
    {
        const PlatformPorts ports{database, MimeContentTypes::shared(), BundleReading::installed(), keychain};
        return AssocEnvironment::live(proxy, std::nullopt, defaults, ports);
    }
};

// The same environment over other services.
AssocEnvironment withServices(const AssocEnvironment& env, std::shared_ptr<HandlerRegistry> registry,
                              UTIResolver resolver, std::shared_ptr<const TypeDiscovery> discovery)
{
    // The arguments are positional, so their order must follow the constructor. The writer is
    // still the one from env and not one made for the new registry, so the result suits reading
    // and refreshing caches, which is what its callers do with it.
    return AssocEnvironment(env.proxy(), registry, env.writer(), std::move(resolver), std::move(discovery),
                            env.locations(), env.routes(), env.snapshots(), env.baselines(), env.groupStore(),
                            env.profileStore(), env.webRoutingStore(), env.chooserStore(),
                            env.appGroupStore(), env.sync(), env.routerMode(), env.ledger());
}

AssocEnvironment withoutLedger(const AssocEnvironment& env)
{
    // Passing no ledger as the last argument is not enough, because the web routing and chooser
    // stores each hold a ledger of their own. They are rebuilt on the same paths without one,
    // while the routes, snapshots and baselines are carried over as they are.
    return AssocEnvironment(env.proxy(), env.registry(), env.writer(), env.resolver(), env.discovery(),
                            env.locations(), env.routes(), env.snapshots(), env.baselines(), env.groupStore(),
                            env.profileStore(),
                            WebRoutingStore(env.webRoutingStore().file().path(), std::nullopt),
                            ChooserStore(env.chooserStore().file().path(), std::nullopt), env.appGroupStore(),
                            env.sync(), env.routerMode(), std::nullopt);
}

// Keeps the order of the list, which the case with two changed files depends on.
QStringList names(const QList<GuardedFile>& files)
{
    QStringList result;
    for (const GuardedFile& file : files)
        result.append(file.name());
    return result;
}

// Goes around the stores, so the ledger gets no entry for these bytes. That is how the cases
// imitate an edit from outside or a file left by an earlier run.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    TestHome::writeFile(path, bytes);
}

// The path must be one that Setup registered. A miss ends the whole test program, because QVERIFY
// returns without a value and cannot be used in a function that has to return an AppRef.
AppRef appAt(const AssocEnvironment& env, const QString& path)
{
    const auto app = env.registry()->applicationAt(QUrl::fromLocalFile(path));
    if (!app)
        qFatal("No application at %s", qPrintable(path));
    return *app;
}

} // namespace

// Qt Test runs the private slots as cases and takes the rows for a case from the slot of the same
// name ending in _data. Each case makes its own Setup, so it starts with fresh folders and an
// empty keychain unless it calls keepKey().
class TestEnvironment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void live_foldersBeforeKeyAndOneKeyForEverything()
    {
        Setup setup;
        const AssocEnvironment env = setup.live();

        // A first run looks for the key once more under the lock that makes it.
        QCOMPARE(setup.keychain->localFolderExisted, (QList<bool>{true, true}));
        QCOMPARE(env.locations(), Locations(setup.local, setup.portable));
        QVERIFY(QFileInfo(QDir(setup.local).filePath(QStringLiteral("snapshots"))).isDir());
        QVERIFY(QFileInfo(setup.portable).isDir());
        QCOMPARE(env.ledger()->directory(), QDir(setup.local).filePath(QStringLiteral("integrity")));

        // Routes and snapshots are signed with the ledger's key: a later run with that key trusts them.
        env.routes()->set(appAt(env, editorPath), textPlain);
        // A separate store reads the file from disk, so a route that lived just in the memory of
        // env.routes() would not pass. With the right key the route must be found and nothing may
        // land among the rejected ones.
        const FileRouteStore reread(env.locations().routesFile(), env.ledger()->key());
        QVERIFY(reread.route(textPlain));
        QVERIFY(reread.rejected().isEmpty());
        QCOMPARE(env.groupStore(),
                 (GroupStore{QDir(setup.portable).filePath(QStringLiteral("groups.json")), std::nullopt}));
    }

    // The baselines are read through the ledger, after the key decided whether old data is adopted.
    void live_readsBaselinesThroughTheLedger_data()
    {
        QTest::addColumn<bool>("keyKept");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("count");
        // The escaped slash is ordinary JSON for a plain one, so the key reads as text/plain and
        // the path as /apps/editor.desktop.
        const QByteArray recorded =
            R"({"text\/plain":{"bundleID":"org.example.Editor","name":"Editor","path":"\/apps\/editor.desktop"}})";
        // The first two rows hold the same bytes and differ in the key alone: a new key adopts the
        // record, giving 1, while a kept key finds no ledger entry for it and gives 0. The last
        // two rows also start without a key, so adoption is open to them, and the count is 0
        // because the content holds no record.
        QTest::newRow("first run adopts the file") << false << recorded << 1;
        QTest::newRow("unrecorded file with an old key") << true << recorded << 0;
        QTest::newRow("undecodable") << false << QByteArray("{ nope") << 0;
        QTest::newRow("empty") << false << QByteArray() << 0;
    }

    void live_readsBaselinesThroughTheLedger()
    {
        QFETCH(bool, keyKept);
        QFETCH(QByteArray, file);
        QFETCH(int, count);
        Setup setup;
        // The key and the file must both be in place before live(), since the key lookup there
        // decides whether data already on disk is adopted.
        if (keyKept)
            setup.keepKey();
        writeRaw(QDir(setup.local).filePath(QStringLiteral("baselines.json")), file);
        QCOMPARE(setup.live().baselines()->all().size(), count);
    }

    // A run that never asks for the first-seen apps (one that only forwards files) neither reads nor checks
    // them; the first question reads them through the ledger.
    void live_readsBaselinesOnFirstUse()
    {
        Setup setup;
        setup.keepKey();
        {
            // The inner block ends the first environment before the second is made, so the later
            // answer has to come from disk and not from a store still in memory.
            const AssocEnvironment first = setup.live();
            first.baselines()->record({{textPlain, Runner(appAt(first, editorPath))}});
        }
        const QString integrity = QDir(setup.local).filePath(QStringLiteral("integrity"));
        // Created after the first run has written its baselines and before the second live(), so
        // the paths it lists belong to the second run.
        OpenedFiles opened({setup.local, integrity});
        const AssocEnvironment env = setup.live();
        (void)env.router().plan({QUrl::fromLocalFile(QStringLiteral("/files/a.txt"))}, {});
        // Joining the matching paths into one string makes a failure print which files were
        // opened; an empty list joins to an empty string, which compares equal to QString().
        QCOMPARE(opened.paths().filter(QStringLiteral("baselines")).join(u' '), QString());

        QCOMPARE(env.baselines()->all().keys(), QStringList{textPlain});
        // The exact list also fixes the order and the number of reads: the data file once, then
        // its ledger entry once.
        QCOMPARE(opened.paths().filter(QStringLiteral("baselines")),
                 (QStringList{setup.local + QStringLiteral("/baselines.json"),
                              integrity + QStringLiteral("/baselines.json")}));
    }

    // A run whose keychain does not answer must not cost the records signed before it: the item stays the
    // key, and that run writes nothing a later run would have to verify.
    void oneRunWithoutKeychain_betweenTwoNormalRuns_losesNothing()
    {
        Setup setup;
        // The ID is fixed because a snapshot is stored under it, as the ID followed by .json in
        // the snapshots folder. The copy made later gets another ID, so the two runs write
        // separate files.
        const HandlerSnapshot before{QStringLiteral("0A000000-0000-4000-8000-000000000001"),
                                     QDateTime(QDate(2025, 1, 31), QTime(9, 5), Qt::UTC),
                                     QStringLiteral("Before"),
                                     QStringLiteral("Editor"),
                                     {}};
        {
            const AssocEnvironment first = setup.live();
            QVERIFY(!first.integrityKeyIsTemporary());
            first.routes()->set(appAt(first, editorPath), textPlain);
            first.baselines()->record({{textPlain, Runner(appAt(first, editorPath))}});
            first.snapshots()->save(before);
        }
        // The exact bytes are kept so that the run without a key can be shown to leave both files
        // untouched, not merely readable.
        const QByteArray routes = *JSONFile::read(QDir(setup.local).filePath(QStringLiteral("routes.json")));
        const QByteArray baselines =
            *JSONFile::read(QDir(setup.local).filePath(QStringLiteral("baselines.json")));

        // Must exist before live(), because the message about the unreadable key is logged while
        // the environment is being made.
        RecordedLog log;
        // Makes lookups fail while the stored item stays in the keychain. Clearing the outcome
        // further down therefore brings back the same key, and the records signed with it verify
        // again.
        setup.keychain->lookupOutcome = Keychain::Unavailable{2002};
        {
            const AssocEnvironment unreachable = setup.live();
            QVERIFY(unreachable.integrityKeyIsTemporary());
            QCOMPARE(log.lines().first(),
                     QStringLiteral("org.quorvalen.Quorvalen.integrity: Integrity key unreadable: 2002"));
            unreachable.routes()->set(appAt(unreachable, viewerPath), QStringLiteral("text/markdown"));
            unreachable.baselines()->record(
                {{QStringLiteral("text/markdown"), Runner(appAt(unreachable, viewerPath))}});
            QCOMPARE(unreachable.routes()->route(QStringLiteral("text/markdown"))->targetBundleID,
                     QStringLiteral("org.example.Viewer"));
            // The single record is the text/markdown one just added. The text/plain record from
            // the first run is on disk but was signed with the key that this run could not get, so
            // it does not count here.
            QCOMPARE(unreachable.baselines()->all().size(), 1);
            HandlerSnapshot during = before;
            during.id = QStringLiteral("0A000000-0000-4000-8000-000000000002");
            unreachable.snapshots()->save(during);
        }
        QVERIFY(!QFile::exists(QDir(setup.local).filePath(QStringLiteral("integrity-key"))));
        QCOMPARE(JSONFile::read(QDir(setup.local).filePath(QStringLiteral("routes.json"))),
                 std::optional(routes));
        QCOMPARE(JSONFile::read(QDir(setup.local).filePath(QStringLiteral("baselines.json"))),
                 std::optional(baselines));

        setup.keychain->lookupOutcome.reset();
        const AssocEnvironment third = setup.live();
        QVERIFY(!third.integrityKeyIsTemporary());
        QCOMPARE(third.routes()->route(textPlain)->targetBundleID, QStringLiteral("org.example.Editor"));
        QVERIFY(third.routes()->rejected().isEmpty());
        QCOMPARE(third.baselines()->all().keys(), QStringList{textPlain});
        // Two snapshot files are on disk by now, but one of them was signed with the temporary
        // key, so just the one from the first run is returned.
        QCOMPARE(third.snapshots()->snapshots().size(), 1);
        QCOMPARE(third.snapshots()->snapshots().first().id, before.id);
        // The snapshot of the run in between cannot be verified; it is ignored, never deleted.
        QVERIFY(QFile::exists(QDir(setup.local)
                                  .filePath(QStringLiteral("snapshots/") +
                                            QStringLiteral("0A000000-0000-4000-8000-000000000002.json"))));
    }

    // With a temporary key, changes to routes and baselines must work for the rest of the run yet
    // leave nothing on disk. The case checks both sides: the stores answer with the new values,
    // and the data files and ledger entries are absent.
    void temporaryKey_keepsWhatLaterRunsMustVerifyInMemory()
    {
        Setup setup;
        setup.keepKey();
        setup.keychain->lookupOutcome = Keychain::Unreadable{1002};
        RecordedLog log;
        const AssocEnvironment env = setup.live();
        QVERIFY(env.integrityKeyIsTemporary());

        env.routes()->set(appAt(env, editorPath), textPlain);
        // A second change to the same type: the later target must win in memory, and the log check
        // below must still find one line for routes.json.
        env.routes()->set(appAt(env, viewerPath), textPlain);
        env.baselines()->record({{textPlain, Runner(appAt(env, editorPath))}});
        const Chooser chooser{Target::ext(QStringLiteral("txt")), {Runner(appAt(env, editorPath))}, {}};
        (void)env.chooserStore().save(ChooserSet({chooser}));

        QCOMPARE(env.routes()->route(textPlain)->targetBundleID, QStringLiteral("org.example.Viewer"));
        QVERIFY(env.baselines()->handler(Association::contentType(textPlain)));
        // The chooser file itself is written (the user may keep it later); its seal stays in memory, so this
        // run still reads it as its own.
        QCOMPARE(env.chooserStore().load().all(), QList<Chooser>{chooser});
        QVERIFY(env.outsideChanges().isEmpty());
        QVERIFY(!QFile::exists(env.locations().routesFile()));
        QVERIFY(!QFile::exists(env.locations().baselinesFile()));
        // No entry of any kind may be written, not even for the chooser file that was saved, since
        // a later run with another key could not verify it.
        QVERIFY(QDir(env.ledger()->directory()).entryList(QDir::Files).isEmpty());
        // Three lines for four changes: the two route changes share one message. The lines follow
        // the order in which the files were first changed, and the filter drops messages from
        // other log categories, such as the one about the key.
        QCOMPARE(log.lines().filter(QStringLiteral("app.sync.storage")),
                 (QStringList{
                     QStringLiteral("app.sync.storage: Could not save routes.json: the integrity key serves "
                                    "this run only, so the change is kept until Quorvalen quits"),
                     QStringLiteral("app.sync.storage: Could not save baselines.json: the integrity key "
                                    "serves this run only, so the change is kept until Quorvalen quits"),
                     QStringLiteral("app.sync.storage: Could not save choosers.json: the integrity key "
                                    "serves this run only, so the change is kept until Quorvalen quits")}));
    }

    // Copying an environment copies pointers to its registry and local stores, not their contents.
    // A route or baseline written through the copy must therefore show up at once in the original.
    void copies_shareRegistryAndLocalStores()
    {
        Setup setup;
        const AssocEnvironment env = setup.live();
        const AssocEnvironment copy = env;
        copy.routes()->set(appAt(copy, viewerPath), textPlain);
        copy.baselines()->record({{textPlain, Runner(appAt(copy, editorPath))}});
        QCOMPARE(env.routes()->route(textPlain)->targetBundleID, QStringLiteral("org.example.Viewer"));
        QVERIFY(env.baselines()->handler(Association::contentType(textPlain)));
        // Equal here means the very same object, which is stronger than two registries giving
        // equal answers.
        QCOMPARE(env.registry(), copy.registry());
        QCOMPARE(env.snapshots(), copy.snapshots());
    }

    // One environment, made before either setting is written, gives two engines that behave
    // differently. The mode is thus read when engine() is called, and a change of the setting
    // needs a new engine but no new environment.
    void engine_readsRouterModeWhenMade()
    {
        Setup setup;
        const AssocEnvironment env = setup.live();
        const ResolvedTarget txt = *env.resolver().resolve(QStringLiteral("txt"));
        QCOMPARE(txt.typeIdentifier(), std::optional(textPlain));

        RouterSettings(setup.defaults).setOn(false);
        // An engine must outlive the change it runs.
        AssociationEngine nativeEngine = env.engine();
        auto native = nativeEngine.apply({txt}, appAt(env, editorPath), QStringLiteral("Native"));
        QCOMPARE(QCoro::waitFor(std::move(native)).first().status, ApplyStatus::native());
        QCOMPARE(env.registry()->defaultApplicationForType(textPlain)->bundleID,
                 QStringLiteral("org.example.Editor"));
        // A native change makes the editor the default directly, so no route may be left behind
        // for the type.
        QVERIFY(!env.routes()->route(textPlain));

        RouterSettings(setup.defaults).setOn(true);
        AssociationEngine routedEngine = env.engine();
        auto routed = routedEngine.apply({txt}, appAt(env, viewerPath), QStringLiteral("Routed"));
        QCOMPARE(QCoro::waitFor(std::move(routed)).first().status, ApplyStatus::proxied());
        // In routed mode the two answers differ on purpose: the system default is the proxy, and
        // the route records that the proxy hands text/plain to the viewer.
        QCOMPARE(env.registry()->defaultApplicationForType(textPlain)->bundleID, proxy.bundleID);
        QCOMPARE(env.routes()->route(textPlain)->targetBundleID, QStringLiteral("org.example.Viewer"));
        // One snapshot for each of the two applied changes, native and routed alike.
        QCOMPARE(env.snapshots()->snapshots().size(), 2);
    }

    void router_readsChoosersWhenMade()
    {
        Setup setup;
        const AssocEnvironment env = setup.live();
        const AssocEnvironment copy = env;
        // The folder is created but a.txt never is; the chooser is found through the name's
        // extension.
        const QUrl file =
            QUrl::fromLocalFile(TestHome::makeFolder(QStringLiteral("docs")) + QStringLiteral("/a.txt"));
        QVERIFY(!env.router().chooser(file));

        const Chooser chooser{Target::ext(QStringLiteral("txt")),
                              {Runner(appAt(env, editorPath)), Runner(appAt(env, viewerPath))},
                              {}};
        (void)copy.chooserStore().save(ChooserSet({chooser}));
        // router() is called again instead of keeping the first router, because choosers are read
        // when a router is made. The save went through the copy, so this also shows that both
        // environments use the same chooser file.
        QCOMPARE(env.router().chooser(file), std::optional(chooser));

        // Edited outside Quorvalen: the router keeps to what Quorvalen recorded.
        writeRaw(env.chooserStore().file().path(), "[]");
        QCOMPARE(env.router().chooser(file), std::optional(chooser));
    }

    void relocated_movesOnlyThePortableStores()
    {
        Setup setup;
        const AssocEnvironment env = setup.live();
        const QString elsewhere = TestHome::makeFolder(QStringLiteral("elsewhere"));
        // Both folders differ from those of Setup, so a local store that wrongly followed the move
        // would be noticed.
        const Locations moved(TestHome::makeFolder(QStringLiteral("other-local")), elsewhere);
        const QString groups =
            TestHome::makeFolder(QStringLiteral("builtin")) + QStringLiteral("/groups.json");

        const AssocEnvironment relocated = env.relocated(moved, groups);

        QCOMPARE(relocated.locations(), moved);
        // The second path, absent in an environment fresh from live(), is taken from the argument
        // of relocated().
        QCOMPARE(relocated.groupStore(), (GroupStore{moved.groupsFile(), groups}));
        QCOMPARE(relocated.profileStore().file, moved.profilesFile());
        // The file has the new path but keeps the old ledger, so what lies in the new folder is
        // judged by the entries recorded earlier.
        QCOMPARE(relocated.webRoutingStore().file(), GuardedFile(moved.webRoutingFile(), env.ledger()));
        QCOMPARE(relocated.chooserStore().file(), GuardedFile(moved.choosersFile(), env.ledger()));
        QCOMPARE(relocated.appGroupStore().file, moved.appGroupsFile());
        // The local side stays where it was, even though the given local folder differs.
        QCOMPARE(relocated.routes(), env.routes());
        QCOMPARE(relocated.snapshots(), env.snapshots());
        QCOMPARE(relocated.baselines(), env.baselines());
        QCOMPARE(relocated.registry(), env.registry());
        QCOMPARE(relocated.ledger(), env.ledger());
        QCOMPARE(relocated.uninstaller().locations(), moved);
        // The original still reads the old folder.
        QCOMPARE(env.profileStore().file, QDir(setup.portable).filePath(QStringLiteral("profiles.json")));
        QCOMPARE(env.chooserStore().file().path(),
                 QDir(setup.portable).filePath(QStringLiteral("choosers.json")));
    }

    // Saving through the stores also records the files in the ledger, so the program's own writes
    // must not be reported as changes from outside.
    void outsideChanges_writtenByQuorvalen_none()
    {
        Setup setup;
        const AssocEnvironment env = setup.live();
        (void)env.webRoutingStore().save(WebRouting());
        (void)env.chooserStore().save(ChooserSet());
        QVERIFY(env.outsideChanges().isEmpty());
    }

    void outsideChanges_handEdits_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QByteArray>("content"); // empty: deleted
        QTest::addColumn<QStringList>("listed");
        // Each row touches one of the two saved files, so the expected list shows that the other
        // is left out.
        QTest::newRow("web edited") << "web.json" << QByteArray("{ }")
                                    << QStringList{QStringLiteral("web.json")};
        QTest::newRow("choosers edited")
            << "choosers.json" << QByteArray("[ ]") << QStringList{QStringLiteral("choosers.json")};
        QTest::newRow("web deleted") << "web.json" << QByteArray() << QStringList{QStringLiteral("web.json")};
    }

    void outsideChanges_handEdits()
    {
        QFETCH(QString, edited);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, listed);
        Setup setup;
        const AssocEnvironment env = setup.live();
        (void)env.webRoutingStore().save(WebRouting());
        (void)env.chooserStore().save(ChooserSet());
        const QString path = QDir(setup.portable).filePath(edited);
        // Empty content means that the file is removed, so a row cannot stand for a file that
        // exists with no bytes.
        if (content.isEmpty())
            QFile::remove(path);
        else
            writeRaw(path, content);
        QCOMPARE(names(env.outsideChanges()), listed);
        // The listed file is the store's own, with the ledger that guards it.
        QCOMPARE(env.outsideChanges().first().ledger(), env.ledger());
    }

    void outsideChanges_bothChanged_webFirst()
    {
        Setup setup;
        // A kept key is needed here. With a new one, the two files written below could be adopted
        // as found, and neither would be listed.
        setup.keepKey();
        const AssocEnvironment env = setup.live();
        // The choosers are written first and the web routing second, yet the list must start with
        // web.json: its order is fixed and does not follow the order of the edits.
        writeRaw(env.chooserStore().file().path(), "[]");
        writeRaw(env.webRoutingStore().file().path(), "{}");
        QCOMPARE(names(env.outsideChanges()),
                 (QStringList{QStringLiteral("web.json"), QStringLiteral("choosers.json")}));
        QCOMPARE(env.outsideChanges().first(), env.webRoutingStore().file());
    }

    void outsideChanges_recordedAbsentThenCreated()
    {
        Setup setup;
        setup.keepKey();
        const AssocEnvironment env = setup.live();
        // Accepting a file that does not exist records its absence, so creating it afterwards
        // counts as a change just as an edit would.
        env.webRoutingStore().file().accept();
        QVERIFY(env.outsideChanges().isEmpty());
        writeRaw(env.webRoutingStore().file().path(), "{}");
        QCOMPARE(names(env.outsideChanges()), QStringList{QStringLiteral("web.json")});
    }

    void outsideChanges_newKeyAdoptsFilesFound()
    {
        Setup setup;
        // Both files must be there before live() makes the new key, since they stand for data that
        // was present on a first run.
        writeRaw(QDir(setup.portable).filePath(QStringLiteral("web.json")), "{}");
        writeRaw(QDir(setup.portable).filePath(QStringLiteral("choosers.json")), "[]");
        const AssocEnvironment env = setup.live();
        QVERIFY(env.outsideChanges().isEmpty());
        // Asked twice because the first call may not change the answer: adopted files have to stay
        // adopted.
        QVERIFY(env.outsideChanges().isEmpty());
        QVERIFY(QFile::exists(QDir(env.ledger()->directory()).filePath(QStringLiteral("web.json"))));
    }

    void outsideChanges_damagedEntryListedEvenUnchanged()
    {
        Setup setup;
        const AssocEnvironment env = setup.live();
        (void)env.webRoutingStore().save(WebRouting());
        const QString entry = QDir(env.ledger()->directory()).filePath(QStringLiteral("web.json"));
        QByteArray bytes = *JSONFile::read(entry);
        // Puts four extra characters in front of the stored value, so "mac" : "xyz" becomes "mac"
        // : "AAAAxyz", while web.json itself is untouched. The pattern depends on the exact
        // spacing in the entry; with other spacing nothing is replaced, and the case fails because
        // no file is listed.
        bytes.replace("\"mac\" : \"", "\"mac\" : \"AAAA");
        writeRaw(entry, bytes);
        QCOMPARE(names(env.outsideChanges()), QStringList{QStringLiteral("web.json")});
    }

    void outsideChanges_newFolderComparedWithOldEntries()
    {
        Setup setup;
        const AssocEnvironment env = setup.live();
        (void)env.webRoutingStore().save(WebRouting());
        (void)env.chooserStore().save(ChooserSet());
        const QString elsewhere = TestHome::makeFolder(QStringLiteral("moved"));
        // A byte-for-byte copy still matches the entry recorded for web.json, although its folder
        // is new. The choosers written next differ from what was saved, so they alone are listed.
        QFile::copy(env.webRoutingStore().file().path(),
                    QDir(elsewhere).filePath(QStringLiteral("web.json")));
        writeRaw(QDir(elsewhere).filePath(QStringLiteral("choosers.json")), "[ ]");
        const AssocEnvironment moved = env.relocated(Locations(setup.local, elsewhere), std::nullopt);
        QCOMPARE(names(moved.outsideChanges()), QStringList{QStringLiteral("choosers.json")});
    }

    // Without a ledger there is no record to compare with, so even a file written from outside is
    // not reported.
    void outsideChanges_withoutLedgerNeverListed()
    {
        Setup setup;
        setup.keepKey();
        const AssocEnvironment env = withoutLedger(setup.live());
        writeRaw(env.webRoutingStore().file().path(), "{}");
        QVERIFY(env.outsideChanges().isEmpty());
    }

    // The caller cancels while the read is under way: the read stops before its next target and the caller
    // still gets what was gathered, on the GUI thread.
    void readCache_cancelledGivesThePartialCache()
    {
        Setup setup;
        auto types = std::make_shared<InMemoryTypes>();
        QList<Target> targets;
        // Six extensions, x0 to x5, each with a type of its own, so the number of resolved entries
        // tells how many targets the read got through.
        for (int n = 0; n < 6; ++n) {
            const QString ext = QStringLiteral("x%1").arg(n);
            types->add(QStringLiteral("application/x-t%1").arg(n), {ext});
            targets.append(Target::ext(ext));
        }
        const CancellationToken cancellation;
        class CancellingRegistry final : public InMemoryRegistry
        {
        public:
            CancellationToken token;
            // Mutable because the lookup that counts is const, and atomic because cache work runs
            // away from the GUI thread.
            mutable std::atomic_int asked{0};
            std::optional<AppRef> defaultApplicationForType(const QString& type) const override
            {
                // Cancels during the second question. The target being read is still finished and
                // the third is not started, which gives 2 resolved entries and 2 candidate
                // entries; the runners come later and stay empty.
                if (++asked == 2)
                    token.cancel();
                return InMemoryRegistry::defaultApplicationForType(type);
            }
        };
        auto registry = std::make_shared<CancellingRegistry>();
        // Copies of a token share one state, so cancelling this copy inside the registry stops the
        // read that was given the other one. It must be set before the read starts.
        registry->token = cancellation;
        registry->addApp(TestApps::app(QStringLiteral("Editor")));
        const AssocEnvironment env =
            withServices(setup.live(), registry, UTIResolver(types), std::make_shared<InMemoryDiscovery>());

        auto reading =
            env.readCache(targets, {Runner(TestApps::app(QStringLiteral("Editor")))}, {}, cancellation);
        const HandlerCache partial = QCoro::waitFor(std::move(reading));
        QCOMPARE(partial.resolved.size(), 2);
        QCOMPARE(partial.candidates.size(), 2);
        QVERIFY(partial.runners.isEmpty());

        // Runs to the end because no token is passed, and the counter is already at 2, so the test
        // for the second question cannot match again.
        auto full = env.readCache(targets, {Runner(TestApps::app(QStringLiteral("Editor")))}, {});
        const HandlerCache complete = QCoro::waitFor(std::move(full));
        QCOMPARE(complete.resolved.size(), 6);
        QCOMPARE(complete.runners.size(), 1);
    }

    void refreshCache_cancelledStillRunsToTheEnd()
    {
        Setup setup;
        auto types = std::make_shared<InMemoryTypes>();
        types->add(textPlain, {QStringLiteral("txt")});
        types->add(QStringLiteral("image/png"), {QStringLiteral("png")});
        auto registry = std::make_shared<InMemoryRegistry>();
        const AppRef editor = TestApps::app(QStringLiteral("Editor"));
        const AppRef viewer = TestApps::app(QStringLiteral("Viewer"));
        registry->addApp(editor);
        registry->setDefault(Association::contentType(textPlain), editor);
        const AssocEnvironment env =
            withServices(setup.live(), registry, UTIResolver(types), std::make_shared<InMemoryDiscovery>());
        const QList<Target> targets{Target::ext(QStringLiteral("txt")), Target::ext(QStringLiteral("png"))};
        // Covers txt alone, so png is a new target for the refresh, which must resolve it as well
        // as update txt.
        auto reading = env.readCache({targets.first()}, {}, {});
        const HandlerCache before = QCoro::waitFor(std::move(reading));

        // Changed after the first cache was read, so that cache still names the editor and the
        // refresh has something to correct.
        registry->setDefault(Association::contentType(textPlain), viewer);
        const CancellationToken cancellation;
        // Cancelled before the refresh starts, the earliest moment possible. The result must still
        // equal a direct call to refreshed() with the same input, so nothing was cut short.
        cancellation.cancel();
        auto refreshing =
            env.refreshCache(before, {Association::contentType(textPlain)}, targets, {}, {}, cancellation);
        const HandlerCache after = QCoro::waitFor(std::move(refreshing));
        QCOMPARE(after, before.refreshed({Association::contentType(textPlain)}, targets, {}, {}, *registry,
                                         UTIResolver(types), env.proxy()));
        QCOMPARE(after.handlers.value(QStringLiteral("txt")), viewer);
        QVERIFY(after.resolved.contains(QStringLiteral("png")));
    }

    void cacheWork_oneIntervalEachOffTheGuiThread()
    {
        Setup setup;
        auto sink = std::make_shared<ThreadSink>();
        // The sink is shared by the whole process, so the earlier one is kept in order to be put
        // back.
        const auto previous = Signposts::setSink(sink);
        auto types = std::make_shared<InMemoryTypes>();
        types->add(textPlain, {QStringLiteral("txt")});
        const AssocEnvironment env = withServices(setup.live(), std::make_shared<InMemoryRegistry>(),
                                                  UTIResolver(types), std::make_shared<InMemoryDiscovery>());
        auto reading = env.readCache({Target::ext(QStringLiteral("txt"))}, {}, {});
        const HandlerCache cache = QCoro::waitFor(std::move(reading));
        auto refreshing = env.refreshCache(cache, {Association::contentType(textPlain)}, {}, {}, {});
        QCoro::waitFor(std::move(refreshing));
        // Put back before the checks, because a failing QCOMPARE leaves the function at once and
        // would let this sink collect intervals from later cases.
        Signposts::setSink(previous);

        // The order shows the nesting: the app scan begins and ends inside the cache read, while
        // the refresh, given no targets, runs without a scan.
        QCOMPARE(sink->events,
                 (QStringList{QStringLiteral("begin:Cache read"), QStringLiteral("begin:App scan"),
                              QStringLiteral("end:App scan"), QStringLiteral("end:Cache read"),
                              QStringLiteral("begin:Cache refresh"), QStringLiteral("end:Cache refresh")}));
        QVERIFY(!sink->onGuiThread.contains(true));
    }
};

// The test class with its Q_OBJECT macro is defined in this source file, so the moc output has to
// be included after it.
QUORVALEN_TEST_MAIN(TestEnvironment)
#include "tst_environment.moc"
