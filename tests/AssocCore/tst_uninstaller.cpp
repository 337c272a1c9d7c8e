#include "FileSnapshotStore.h"
#include "InMemoryRegistry.h"
#include "InMemorySnapshotStore.h"
#include "ScriptedWriter.h"
#include "TestHome.h"
#include "Uninstaller.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Hands out exactly the first-seen apps a test puts in handlers. Recording does nothing, so the
// map changes only when a test changes it, and a size check after a restore shows whether the
// uninstaller touched it.
class RecordedBaselines final : public BaselineStoring
{
public:
    QMap<QString, Runner> handlers;

    QMap<QString, Runner> all() const override { return handlers; }
    std::optional<Runner> handler(const Association& association) const override
    {
        // The explicit check is needed because QMap::value returns a default-built Runner for an
        // absent key, which would look like a recorded app.
        if (!handlers.contains(association.key()))
            return std::nullopt;
        return handlers.value(association.key());
    }
    void record(const QMap<QString, Runner>&) override {}
};

// Derives all three fields from one word: "Editor" gives the id org.example.Editor, the name
// Editor and the path /apps/Editor.desktop. The expected writer logs and the desktop file names in
// linesNaming calls are spelled to match this, so changing the prefix breaks them.
AppRef app(const QString& id)
{
    return AppRef{QStringLiteral("org.example.") + id, id,
                  QUrl::fromLocalFile(QStringLiteral("/apps/") + id + QStringLiteral(".desktop"))};
}

Runner runner(const AppRef& app)
{
    return Runner(app);
}

// Makes a first-seen app that no test adds to the registry, so it counts as no longer installed.
// The id and the name are separate so that two different apps can share a name, as the report test
// needs.
Runner missing(const QString& id, const QString& name)
{
    return Runner(QStringLiteral("org.gone.") + id,
                  QStringLiteral("/apps/gone-") + id + QStringLiteral(".desktop"), name);
}

// Lists files and folders together, sorted by name. A folder that does not exist gives an empty
// list, which removeFiles_portable relies on when it compares the content of a folder that was
// removed.
QStringList entries(const QString& folder)
{
    // Without the Hidden flag a dot file would drop out of the result, and a test could not tell
    // whether it had been kept.
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    return names;
}

// The content is a bare JSON object because the removal tests look at names and places only.
// Several callers pass paths such as integrity/web.json without making the subfolder first, so
// they depend on writeFile creating it.
void touch(const QString& path)
{
    TestHome::writeFile(path, "{}");
}

// Lets the real store write the record, so the file gets the name and place the store itself
// chooses and the removal has to recognise that. The key is random on each call and is not kept,
// so a test cannot read the record back through it.
void saveSnapshot(const QString& local)
{
    const IntegrityKey key(IntegrityKey::randomKeyBytes(), false);
    FileSnapshotStore(Locations(local, local).snapshotsDirectory(), key, 20)
        .save(HandlerSnapshot{QStringLiteral("6c1d0e57-7a8e-4c61-9d1e-0a1b2c3d4e5f"),
                              QDateTime::currentDateTimeUtc(),
                              QStringLiteral("Change"),
                              QStringLiteral("Editor"),
                              {}});
}

} // namespace

class TestUninstaller : public QObject
{
    Q_OBJECT

    std::shared_ptr<InMemoryRegistry> registry;
    std::shared_ptr<ScriptedWriter> writer;
    std::shared_ptr<RecordedBaselines> baselines;
    std::shared_ptr<InMemorySnapshotStore> snapshots;

    // Builds a new Uninstaller on each call, but all of them share the fixture's objects, so
    // whatever must outlast a call is visible there. In the calls wrapped in QCoro::waitFor the
    // temporary lives until the end of the full expression, which keeps it alive while the
    // coroutine runs.
    Uninstaller uninstaller(const Locations& locations = {}) const
    {
        return Uninstaller(registry, writer, baselines, locations, snapshots);
    }

    // Describes one list in which the type names the desktop file twice: first as a default, then
    // as an added association. For text/csv and org.example.Quorvalen.desktop both lines read
    // "text/csv=org.example.Quorvalen.desktop". The default line has to stay first, because a test
    // turns this into an added association alone by removing the first line.
    static ListLines linesNaming(const QString& type, const QString& desktopFile)
    {
        return ListLines{
            type,
            {ListLines::List{QStringLiteral("mimeapps.list"),
                             true,
                             3,
                             {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")},
                             {{1, QStringLiteral("Default Applications"), type + u'=' + desktopFile},
                              {2, QStringLiteral("Added Associations"), type + u'=' + desktopFile}}}}};
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so logs, refusals and
    // invalidation counts start afresh every time. The registry has to be made before the writer,
    // which is given the same registry to work on.
    void init()
    {
        registry = std::make_shared<InMemoryRegistry>();
        writer = std::make_shared<ScriptedWriter>(registry);
        baselines = std::make_shared<RecordedBaselines>();
        snapshots = std::make_shared<InMemorySnapshotStore>();
    }

    void nothingRecorded_countsZeroAndRestoresNothing()
    {
        int calls = 0;
        QCOMPARE(QCoro::waitFor(uninstaller().changedAssociationCount(app(QStringLiteral("Quorvalen")))), 0);
        const UninstallReport report =
            QCoro::waitFor(uninstaller().restoreBaselines([&](const QString&) { ++calls; }));
        // Progress is reported per recorded key, so with no baselines and no records the callback
        // must stay silent and the report must equal an empty one, which counts as clean.
        QCOMPARE(calls, 0);
        QCOMPARE(report, UninstallReport());
        QVERIFY(report.isClean());
    }

    // Of the four recorded types two are counted. Plain text moved from the editor to the viewer,
    // and mailto has an installed first-seen app but no current handler. PDF still has its first
    // app, and the first app for PNG is not in the registry, so there is nothing to give back.
    void count_onlyInstalledAppsThatAreNotTheHandler()
    {
        const AppRef editor = app(QStringLiteral("Editor"));
        const AppRef viewer = app(QStringLiteral("Viewer"));
        registry->addApp(editor);
        registry->addApp(viewer);
        registry->setDefault(Association::contentType(QStringLiteral("text/plain")), viewer);
        registry->setDefault(Association::contentType(QStringLiteral("application/pdf")), viewer);
        baselines->handlers = {
            {QStringLiteral("text/plain"), runner(editor)},      // changed since: counted
            {QStringLiteral("application/pdf"), runner(viewer)}, // still the handler
            {QStringLiteral("mailto:"), runner(editor)},         // nobody holds it: counted
            {QStringLiteral("image/png"), missing(QStringLiteral("a"), QStringLiteral("Gone"))},
        };
        QCOMPARE(QCoro::waitFor(uninstaller().changedAssociationCount(app(QStringLiteral("Quorvalen")))), 2);
        // Counting is a question asked before the person decides, so it must leave the writer's
        // log empty.
        QVERIFY(writer->writes.isEmpty());
    }

    // The uninstall sheet counts the types the restore gives back: those Quorvalen's records changed and
    // those the user's lists give a default of their own, and those Quorvalen holds with no first-seen app,
    // which go to the desktop's own choice. One that only follows another (every kind of plain text, once
    // plain text goes through Quorvalen) comes back with it and is not counted.
    void count_leavesOutTypesThatOnlyFollowAnother()
    {
        const AppRef editor = app(QStringLiteral("Editor"));
        const AppRef self = app(QStringLiteral("Quorvalen"));
        registry->addApp(editor);
        registry->addApp(self);
        const Association plain = Association::contentType(QStringLiteral("text/plain"));
        const Association log = Association::contentType(QStringLiteral("text/x-log"));
        const Association csv = Association::contentType(QStringLiteral("text/csv"));
        const Association png = Association::contentType(QStringLiteral("image/png"));
        // All four types look alike from the baselines: Quorvalen holds them and the editor had
        // them first. Only the records and the user's lines set up below tell a real change from a
        // type that follows another, so a count that compared handlers alone would include all
        // four.
        for (const Association& association : {plain, log, csv, png}) {
            registry->setDefault(association, self);
            baselines->handlers.insert(association.key(), runner(editor));
        }
        // Plain text has its record; the two that follow it have no default line of their own (CSV only an
        // added association); PNG was given a default of its own outside any record.
        QVERIFY(snapshots->save(
            {QStringLiteral("a"),
             QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC),
             QStringLiteral("Plain Text"),
             QStringLiteral("Editor"),
             {HandlerSnapshotEntry{Target::ext(QStringLiteral("txt")), plain, editor.bundleID}}}));
        // The list exists but has no groups and no lines, so the user's lists say nothing about
        // logs and the type merely follows plain text.
        registry->setUserLines(
            log, ListLines{log.text(), {ListLines::List{QStringLiteral("mimeapps.list"), true, 1, {}, {}}}});
        // Removing the first line drops the default and leaves the added association. That line
        // offers the app without making it the default, so CSV must not be counted because of it.
        ListLines addedOnly = linesNaming(csv.text(), QStringLiteral("org.example.Quorvalen.desktop"));
        addedOnly.lists.first().lines.removeFirst();
        registry->setUserLines(csv, addedOnly);
        registry->setUserLines(png, linesNaming(png.text(), QStringLiteral("org.example.Quorvalen.desktop")));
        // Quorvalen held JPEG when it was first seen; the editor, with nothing recorded, is no change of its.
        registry->setDefault(Association::contentType(QStringLiteral("image/jpeg")), self);
        // The editor holds GIF and no baseline exists for it, so this guards against counting
        // every type that has a handler and no first-seen app.
        registry->setDefault(Association::contentType(QStringLiteral("image/gif")), editor);

        // The three are plain text through its record, PNG through its own default line, and JPEG
        // because Quorvalen holds it with no first-seen app. Logs, CSV and GIF stay out.
        QCOMPARE(QCoro::waitFor(uninstaller().changedAssociationCount(self)), 3);
        QVERIFY(writer->writes.isEmpty());
    }

    void restore_plainKeyOrderAndReport()
    {
        const AppRef editor = app(QStringLiteral("Editor"));
        const AppRef browser = app(QStringLiteral("Browser"));
        const AppRef mail = app(QStringLiteral("Mail"));
        registry->addApp(editor);
        registry->addApp(browser);
        registry->addApp(mail);
        // Mail already holds the scheme, so this key has to end up under unchanged without a
        // write.
        registry->setDefault(Association::urlScheme(QStringLiteral("mailto")), mail);
        // A refusal in the middle of the key order shows that the restore carries on: text/plain
        // comes after public.html and still has to be restored.
        writer->refuse(Association::contentType(QStringLiteral("public.html")));
        // The order typed here does not matter, since QMap sorts its keys. QString compares by
        // code unit, so the capital N puts "News:" ahead of all the lower-case keys.
        baselines->handlers = {
            {QStringLiteral("public.html"), runner(browser)},
            {QStringLiteral("mailto:"), runner(mail)},
            {QStringLiteral("com.microsoft.typescript"), runner(editor)},
            {QStringLiteral("News:"), runner(mail)},
            {QStringLiteral("text/plain"), runner(editor)},
            {QStringLiteral("image/png"), missing(QStringLiteral("a"), QStringLiteral("Gone"))},
            {QStringLiteral("image/gif"), missing(QStringLiteral("b"), QStringLiteral("Gone"))},
        };

        // Collects the keys as they are reported. All seven are expected, including those that end
        // up unchanged, missing or failed, so a progress display can count up to the number of
        // baselines.
        QStringList progress;
        const UninstallReport report =
            QCoro::waitFor(uninstaller().restoreBaselines([&](const QString& key) { progress.append(key); }));

        QCOMPARE(progress, (QStringList{QStringLiteral("News:"), QStringLiteral("com.microsoft.typescript"),
                                        QStringLiteral("image/gif"), QStringLiteral("image/png"),
                                        QStringLiteral("mailto:"), QStringLiteral("public.html"),
                                        QStringLiteral("text/plain")}));
        // The scheme is written lower-cased; nothing is written for the app that already holds "mailto".
        QCOMPARE(writer->writes,
                 (QStringList{QStringLiteral("org.example.Mail -> news:"),
                              QStringLiteral("org.example.Editor -> com.microsoft.typescript"),
                              QStringLiteral("org.example.Browser -> public.html"),
                              QStringLiteral("org.example.Editor -> text/plain")}));
        // Two different missing apps are both called Gone, and the report names that once, so
        // missingApps lists distinct names and not types. The restored entry keeps the recorded
        // spelling "News:" although the write used lower case.
        UninstallReport expected;
        expected.restored = {QStringLiteral("News:"), QStringLiteral("com.microsoft.typescript"),
                             QStringLiteral("text/plain")};
        expected.unchanged = {QStringLiteral("mailto:")};
        expected.missingApps = {QStringLiteral("Gone")};
        expected.failed = {QStringLiteral("public.html")};
        QCOMPARE(report, expected);
        QVERIFY(!report.isClean());
        // The registry is refreshed once for the whole restore, not once per key.
        QCOMPARE(registry->invalidations.load(), 1);
        // Restoring leaves the record as it was.
        QCOMPARE(baselines->handlers.size(), 7);
    }

    // Keeping the current apps: each association the desktop sends to Quorvalen goes to its route's app.
    void keepRoutedTypes_data()
    {
        // Keys have the form Association::key() gives, so a link scheme ends in a colon, as in
        // "https:", while a content type stands bare.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("heldByQuorvalen");
        QTest::addColumn<QString>("routeTo"); // "Notes", "gone" (an app no longer installed) or none
        QTest::addColumn<QString>("desktop"); // how the desktop takes the write: "refuses", "keeps Editor"
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("outcome"); // "kept", "unrouted", "failed: <reason>" or none
        const QStringList noWrites;
        const QStringList notesWrite{QStringLiteral("org.example.Notes -> text/plain")};
        QTest::newRow("routed, installed: written") << "text/plain" << true << "Notes"
                                                    << "" << notesWrite << "kept";
        QTest::newRow("route's app gone: named") << "text/plain" << true << "gone"
                                                 << "" << noWrites << "unrouted";
        QTest::newRow("no route: named") << "text/csv" << true << ""
                                         << "" << noWrites << "unrouted";
        QTest::newRow("link held without a route: named") << "https:" << true << ""
                                                          << "" << noWrites << "unrouted";
        // The route exists and its app is installed, yet nothing may be written, because the
        // person has since given the type to another app. The report stays empty for this key.
        QTest::newRow("another app holds it: untouched") << "text/plain" << false << "Notes"
                                                         << "" << noWrites << "";
        QTest::newRow("write refused: reported") << "text/plain" << true << "Notes"
                                                 << "refuses" << notesWrite << "failed: The desktop refused.";
        // Here the write goes through without an error but the editor remains the handler. The
        // failure can only be found by looking at the handler again after the write, and the
        // message then names the app and the type.
        QTest::newRow("write not taken: reported")
            << "text/plain" << true << "Notes"
            << "keeps Editor" << notesWrite << "failed: Notes did not take over text/plain";
    }

    void keepRoutedTypes()
    {
        QFETCH(QString, key);
        QFETCH(bool, heldByQuorvalen);
        QFETCH(QString, routeTo);
        QFETCH(QString, desktop);
        QFETCH(QStringList, writes);
        QFETCH(QString, outcome);

        // The app under removal is described by its own id and desktop file. Its ref() is what the
        // registry returns as handler in the rows where Quorvalen holds the type.
        const ProxyApp proxy{QStringLiteral("org.quorvalen.Quorvalen"),
                             QUrl::fromLocalFile(QStringLiteral("/apps/org.quorvalen.Quorvalen.desktop"))};
        const AppRef notes = app(QStringLiteral("Notes"));
        const AppRef editor = app(QStringLiteral("Editor"));
        registry->addApp(notes);
        registry->addApp(editor);
        const Association association = Association::fromKey(key);
        // The false case sets the editor as handler, so the type has a default and the test does
        // not merely cover an association nobody holds.
        registry->setDefault(association, heldByQuorvalen ? proxy.ref() : editor);
        // With an empty routeTo the list stays empty, which is the case of a type held without a
        // route. The gone route carries an id and a path that match no app added to the registry.
        QList<Route> routes;
        if (routeTo == u"Notes")
            routes.append(Route(notes, association.text()));
        else if (routeTo == u"gone")
            routes.append(Route(association.text(), QStringLiteral("org.gone.Notes"),
                                QStringLiteral("/apps/gone.desktop")));
        // The two settings fail at different points: refuse makes the write itself fail, while
        // keep lets it pass and leaves the editor as the handler.
        if (desktop == u"refuses")
            writer->refuse(association);
        else if (desktop == u"keeps Editor")
            writer->keep(association, editor);

        const KeepReport report = QCoro::waitFor(uninstaller().keepRoutedTypes(routes, proxy));

        QCOMPARE(writer->writes, writes);
        // Starts from an empty report and fills at most one field, so the comparison also fails if
        // the key turns up in a second list.
        KeepReport expected;
        if (outcome == u"kept")
            expected.kept = {key};
        else if (outcome == u"unrouted")
            expected.unrouted = {key};
        else if (outcome.startsWith(u"failed: "))
            expected.failed = {{key, outcome.mid(8)}};
        QCOMPARE(report, expected);
        // A type left with no app to go to makes the report unclean just as a failed write does.
        // An empty outcome is clean, because a type held by another app needs no action.
        QCOMPARE(report.isClean(), outcome.isEmpty() || outcome == u"kept");
        // Apps removed since the last look count as gone.
        QCOMPARE(registry->invalidations.load(), 1);
    }

    void isSetAsideCopy_data()
    {
        // A set-aside copy is the base name, a space and a bracket holding the reason and a time
        // stamp, with an optional number, followed by .json. For routes.json that gives "routes
        // (unreadable 2026-03-04 050607).json". The rows that must not match each break one part
        // of this, because a match means that the file may be deleted.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("matches");
        QTest::newRow("copy") << "routes (unreadable 2026-03-04 050607).json"
                              << "routes.json" << true;
        QTest::newRow("second copy") << "groups (unreadable 2026-03-04 050607 2).json"
                                     << "groups.json" << true;
        QTest::newRow("unverified copy") << "baselines (unverified 2026-03-04 050607).json"
                                         << "baselines.json" << true;
        // The shape and the stamp are right, but the reason is neither "unreadable" nor
        // "unverified", so the file is not taken for a copy.
        QTest::newRow("another reason") << "routes (replaced 2026-03-04 050607).json"
                                        << "routes.json" << false;
        QTest::newRow("other name") << "notes (unreadable 2026-03-04 050607).json"
                                    << "routes.json" << false;
        QTest::newRow("file itself") << "routes.json"
                                     << "routes.json" << false;
        QTest::newRow("free text") << "routes (unreadable whatever).json"
                                   << "routes.json" << false;
        // The name fits apart from the ending, which shows that a file without .json has no
        // recognised copies, even when entry and file name agree.
        QTest::newRow("no json name") << "integrity-key (unreadable 2026-03-04 050607)"
                                      << "integrity-key" << false;
    }

    void isSetAsideCopy()
    {
        QFETCH(QString, entry);
        QFETCH(QString, fileName);
        QFETCH(bool, matches);
        QCOMPARE(Uninstaller::isSetAsideCopy(entry, fileName), matches);
    }

    // The local folder may be any folder the environment names; only what Quorvalen made there goes.
    void removeFiles_localFolderKeepsWhatIsNotQuorvalens()
    {
        // The portable folder is a different one here, so names that belong to it get no special
        // treatment in the local folder. That is why groups.json is expected to survive, while a
        // set-aside copy of it goes in removeFiles_portableInLocalFolderGoesWithIt, where both are
        // the same folder.
        const QString local = TestHome::makeFolder(QStringLiteral("data"));
        const QString portable = TestHome::makeFolder(QStringLiteral("portable"));
        saveSnapshot(local);
        for (const QString& name :
             {QStringLiteral("routes.json"), QStringLiteral("baselines.json"),
              QStringLiteral("integrity-key"), QStringLiteral("routes (unreadable 2026-03-04 050607).json"),
              QStringLiteral("integrity/baselines.json"), QStringLiteral("integrity/web.json"),
              QStringLiteral("integrity/choosers.json")})
            touch(QDir(local).filePath(name));
        // The person's own things, some with names close to Quorvalen's.
        const QStringList theirs{QStringLiteral("Documents/report.odt"), QStringLiteral("routes.json.bak"),
                                 QStringLiteral("snapshots/notes.json"), QStringLiteral("integrity/mine.txt"),
                                 QStringLiteral("groups.json"),          QStringLiteral(".hidden")};
        for (const QString& name : theirs)
            touch(QDir(local).filePath(name));

        uninstaller(Locations(local, portable)).removeFiles(false);

        // The integrity and snapshots folders remain because each still holds a file of the
        // person's. The order follows the name sort in entries(), with the dot first and the
        // capital D ahead of the lower-case names.
        QCOMPARE(entries(local),
                 (QStringList{QStringLiteral(".hidden"), QStringLiteral("Documents"),
                              QStringLiteral("groups.json"), QStringLiteral("integrity"),
                              QStringLiteral("routes.json.bak"), QStringLiteral("snapshots")}));
        // The record written by saveSnapshot is gone while notes.json beside it stays, so being in
        // the snapshots folder is not enough for a .json file to be deleted.
        QCOMPARE(entries(QDir(local).filePath(QStringLiteral("snapshots"))),
                 QStringList{QStringLiteral("notes.json")});
        QCOMPARE(entries(QDir(local).filePath(QStringLiteral("integrity"))),
                 QStringList{QStringLiteral("mine.txt")});
    }

    void removeFiles_emptiedLocalFolderGoes()
    {
        const QString local = TestHome::makeFolder(QStringLiteral("data"));
        saveSnapshot(local);
        for (const QString& name : {QStringLiteral("routes.json"), QStringLiteral("baselines.json"),
                                    QStringLiteral("integrity/baselines.json")})
            touch(QDir(local).filePath(name));

        // Local and portable are the same folder. Once the known files and the two subfolders are
        // gone nothing is left in it, so the folder itself has to go too.
        uninstaller(Locations(local, local)).removeFiles(true);
        QVERIFY(!QFileInfo::exists(local));
    }

    void removeFiles_portable_data()
    {
        // The first three columns set up the case. The last two say which names remain in the
        // portable folder and whether that folder still exists, since an emptied folder may either
        // stay or go.
        QTest::addColumn<bool>("includeSynced");
        QTest::addColumn<bool>("dataFolderName");
        QTest::addColumn<bool>("extraFile");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<bool>("folderLeft");
        const QStringList all = Locations::portableFileNames();
        QTest::newRow("kept without synced files") << false << true << false << all << true;
        QTest::newRow("data folder emptied") << true << true << false << QStringList() << false;
        // One file of the person's is enough to keep the folder, even though its name is the one
        // Quorvalen gives its data folder.
        QTest::newRow("data folder with more")
            << true << true << true << QStringList{QStringLiteral("mine.txt")} << true;
        // The folder ends up just as empty as in the second row, but it is called "Shared" and not
        // Locations::folderName(), so it is taken as the person's own and left in place.
        QTest::newRow("custom folder stays") << true << false << false << QStringList() << true;
    }

    void removeFiles_portable()
    {
        QFETCH(bool, includeSynced);
        QFETCH(bool, dataFolderName);
        QFETCH(bool, extraFile);
        QFETCH(QStringList, left);
        QFETCH(bool, folderLeft);

        const QString local = TestHome::makeFolder(QStringLiteral("local"));
        touch(QDir(local).filePath(QStringLiteral("routes.json")));
        // The folder under test lies one level below the made one, because its own last name
        // decides whether it may be removed once empty.
        const QString portable =
            QDir(TestHome::makeFolder(QStringLiteral("sync")))
                .filePath(dataFolderName ? Locations::folderName() : QStringLiteral("Shared"));
        for (const QString& name : Locations::portableFileNames())
            touch(QDir(portable).filePath(name));
        if (extraFile)
            touch(QDir(portable).filePath(QStringLiteral("mine.txt")));

        uninstaller(Locations(local, portable)).removeFiles(includeSynced);

        // This holds in every row: the local folder goes whether or not the synced files are
        // included.
        QVERIFY(!QFileInfo::exists(local));
        QCOMPARE(QFileInfo::exists(portable), folderLeft);
        // entries() returns names in sorted order and portableFileNames() has an order of its own,
        // so a sorted copy is compared.
        QStringList expected = left;
        expected.sort();
        QCOMPARE(entries(portable), expected);
    }

    void removeFiles_portableInLocalFolderGoesWithIt()
    {
        const QString local = TestHome::makeFolder(QStringLiteral("local"));
        for (const QString& name : Locations::portableFileNames())
            touch(QDir(local).filePath(name));
        touch(QDir(local).filePath(QStringLiteral("groups (unreadable 2026-03-04 050607).json")));
        touch(QDir(local).filePath(QStringLiteral("mine.json")));

        // The added "/." spells the same folder differently, so comparing the two paths as text
        // would take them for two folders. Because they are one, the portable files go although
        // synced files are not included, and so does the set-aside copy; mine.json matches no
        // known name and stays.
        uninstaller(Locations(local, local + QStringLiteral("/."))).removeFiles(false);
        QCOMPARE(entries(local), QStringList{QStringLiteral("mine.json")});
    }

    // Where the undo records kept how the user's lists named a type before Quorvalen first changed it, the
    // restore puts those lines back as an undo does, the first-seen app whatever the lists name now, and
    // takes out every app the records say a change wrote: nothing is pinned that was not there. Without such
    // a record the user's own default line goes, when the desktop then answers with the first-seen app by
    // itself. Only where neither gives it back is the app written as the default.
    void restore_putsTheRecordedLinesBackRatherThanPinning()
    {
        const AppRef editor = app(QStringLiteral("Editor"));
        const AppRef viewer = app(QStringLiteral("Viewer"));
        registry->addApp(editor);
        registry->addApp(viewer);
        const Association plain = Association::contentType(QStringLiteral("text/plain"));
        const Association pdf = Association::contentType(QStringLiteral("application/pdf"));
        const Association png = Association::contentType(QStringLiteral("image/png"));
        // All three types have moved from the editor to the viewer, so they differ only in what
        // the records and the user's lines say: plain text has records, PDF has a default line,
        // and PNG has neither.
        for (const Association& association : {plain, pdf, png})
            registry->setDefault(association, viewer);
        baselines->handlers = {
            {plain.key(), runner(editor)}, {pdf.key(), runner(editor)}, {png.key(), runner(editor)}};

        const ListLines before = linesNaming(plain.text(), QStringLiteral("org.example.Editor.desktop"));
        // The older of two records for plain text, whose lines still name the editor. These are
        // the lines to put back, since they show the lists before the first change.
        HandlerSnapshotEntry first{Target::ext(QStringLiteral("txt")), plain, editor.bundleID};
        first.previousLines = before;
        first.changedTo = {viewer.bundleID};
        // The newer record has lines that already name the viewer, a result of the first change,
        // so putting these back would restore the wrong app. It still counts for its changedTo.
        // Its target is "text" and not "txt", so the two records have to be matched by association
        // and not by extension.
        HandlerSnapshotEntry later{Target::ext(QStringLiteral("text")), plain, viewer.bundleID};
        later.previousLines = linesNaming(plain.text(), QStringLiteral("org.example.Viewer.desktop"));
        later.changedTo = {QStringLiteral("org.quorvalen.Quorvalen")};
        QVERIFY(snapshots->save({QStringLiteral("a"),
                                 QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC),
                                 QStringLiteral("First"),
                                 viewer.name,
                                 {first}}));
        QVERIFY(snapshots->save({QStringLiteral("b"),
                                 QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC),
                                 QStringLiteral("Later"),
                                 QStringLiteral("None"),
                                 {later}}));
        // No record of pdf: the user's list names its default, which goes.
        registry->setUserLines(pdf, linesNaming(pdf.text(), QStringLiteral("org.example.Viewer.desktop")));

        const UninstallReport report = QCoro::waitFor(uninstaller().restoreBaselines());

        // The report follows the sorted keys, application/pdf, image/png, text/plain, although the
        // lines of plain text were the first to be written.
        QCOMPARE(report.restored, (QStringList{pdf.key(), png.key(), plain.key()}));
        QCOMPARE(
            writer->writes,
            (QStringList{// Every recorded type's lines go back before any answer is judged.
                         QStringLiteral("lists -> text/plain"), QStringLiteral("lists -> application/pdf"),
                         QStringLiteral("confirm -> application/pdf"),
                         // Nothing recorded, no line of the user's: the first-seen app is written.
                         QStringLiteral("org.example.Editor -> image/png"),
                         QStringLiteral("confirm -> text/plain")}));
        // Both records add the app they wrote, the newer one first. Passing on the older record's
        // viewer alone would leave the lines that the later change wrote for Quorvalen.
        QCOMPARE(writer->changedToOf.value(plain.key()),
                 (QStringList{QStringLiteral("org.quorvalen.Quorvalen"), viewer.bundleID}));
        // With a first-seen app the old default returns even if the lists name another one now. A
        // type without such an app is undone with WhereItStands instead, as a later test checks.
        QCOMPARE(writer->lastPrevious, PreviousDefault::Always);
    }

    // The restore goes one type at a time, and what a change wrote for a type stands in the lists until that
    // type's lines go back: each type's lines are put back knowing the lines its record kept for the types
    // still to go back (those after it, and one before it whose lines could not go back). Another record's
    // lines are of another look at the lists.
    void restore_tellsEachTypeTheLinesOfItsRecordStillToGoBack()
    {
        const AppRef editor = app(QStringLiteral("Editor"));
        const AppRef viewer = app(QStringLiteral("Viewer"));
        registry->addApp(editor);
        registry->addApp(viewer);
        // Builds a record entry that went from the editor to the viewer and also makes the viewer
        // the current handler in the registry. Calling it therefore changes the fixture, and
        // without that step the types would have no handler to restore from.
        const auto entry = [&](const QString& extension, const QString& type) {
            HandlerSnapshotEntry made{Target::ext(extension), Association::contentType(type),
                                      editor.bundleID};
            made.previousLines = linesNaming(type, QStringLiteral("org.example.Editor.desktop"));
            made.changedTo = {viewer.bundleID};
            registry->setDefault(made.association, viewer);
            return made;
        };
        const HandlerSnapshotEntry plain = entry(QStringLiteral("txt"), QStringLiteral("text/plain"));
        const HandlerSnapshotEntry markdown = entry(QStringLiteral("md"), QStringLiteral("text/markdown"));
        const HandlerSnapshotEntry pdf = entry(QStringLiteral("pdf"), QStringLiteral("application/pdf"));
        const HandlerSnapshotEntry csv = entry(QStringLiteral("csv"), QStringLiteral("text/csv"));
        const HandlerSnapshotEntry png = entry(QStringLiteral("png"), QStringLiteral("image/png"));
        // CSV is left out on purpose. It stands in the record but has no first-seen app, so it is
        // handled after the four types that have a baseline.
        for (const HandlerSnapshotEntry& recorded : {plain, markdown, pdf, png})
            baselines->handlers.insert(recorded.association.key(), runner(editor));
        QVERIFY(snapshots->save({QStringLiteral("a"),
                                 QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC),
                                 QStringLiteral("Several"),
                                 viewer.name,
                                 {plain, markdown, pdf, csv}}));
        QVERIFY(snapshots->save({QStringLiteral("b"),
                                 QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC),
                                 QStringLiteral("Another"),
                                 viewer.name,
                                 {png}}));
        // The refused type keeps its changed lines in the lists, so it must go on being named for
        // the types that come after it.
        writer->refuse(markdown.association);

        QCoro::waitFor(uninstaller().restoreBaselines());

        // The first word is the type being put back, and after "before" come the types of the same
        // record still outstanding, in record order. PDF goes first and names the other three.
        // Markdown no longer names PDF but is refused, so plain text and CSV both still name it.
        // PNG stands alone in its record, so its list is empty.
        QCOMPARE(writer->undoneLater,
                 (QStringList{QStringLiteral("application/pdf before text/plain text/markdown text/csv"),
                              QStringLiteral("image/png before "),
                              QStringLiteral("text/markdown before text/plain text/csv"),
                              QStringLiteral("text/plain before text/markdown text/csv"),
                              QStringLiteral("text/csv before text/markdown")}));
    }

    // A type with no first-seen app had only Quorvalen when it was first seen. The restore pins no app for
    // it: what the records say its changes wrote comes out (a default another program chose since stays),
    // so it follows its parent or the desktop's default again. A record that kept no apps (an older one)
    // cannot tell its lines from others' and is not used.
    void restore_typeWithoutFirstSeenApp_takesOutItsChangesLinesAndPinsNothing_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("taken out") << false;
        QTest::newRow("lists refused") << true;
    }
    void restore_typeWithoutFirstSeenApp_takesOutItsChangesLinesAndPinsNothing()
    {
        QFETCH(bool, refused);
        // No baselines are set in this test, so the restore has to find its types through the
        // records alone.
        const AppRef viewer = app(QStringLiteral("Viewer"));
        registry->addApp(viewer);
        const QString self = QStringLiteral("org.quorvalen.Quorvalen");
        const Association markdown = Association::contentType(QStringLiteral("text/markdown"));
        const Association csv = Association::contentType(QStringLiteral("text/csv"));
        const Association log = Association::contentType(QStringLiteral("text/x-log"));
        // The oldest record of Markdown, made when Quorvalen held the type. Its changes wrote both
        // the viewer and Quorvalen, and its lines are the ones to go back.
        HandlerSnapshotEntry first{Target::ext(QStringLiteral("md")), markdown, self};
        first.wasProxied = true;
        first.previousLines = linesNaming(markdown.text(), self + QStringLiteral(".desktop"));
        first.changedTo = {viewer.bundleID, self};
        HandlerSnapshotEntry later{Target::ext(QStringLiteral("md")), markdown, viewer.bundleID};
        later.previousLines = linesNaming(markdown.text(), QStringLiteral("org.example.Viewer.desktop"));
        later.changedTo = {self};
        HandlerSnapshotEntry other{Target::ext(QStringLiteral("csv")), csv, self};
        other.previousLines = linesNaming(csv.text(), self + QStringLiteral(".desktop"));
        other.changedTo = {viewer.bundleID};
        // changedTo stays empty here, which is how a record without kept apps looks. Logs must
        // then be missing from the writes, the progress and the report alike.
        HandlerSnapshotEntry older{Target::ext(QStringLiteral("log")), log, self};
        older.previousLines = linesNaming(log.text(), self + QStringLiteral(".desktop"));
        QVERIFY(snapshots->save({QStringLiteral("a"),
                                 QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC),
                                 QStringLiteral("First"),
                                 viewer.name,
                                 {first, other, older}}));
        QVERIFY(snapshots->save({QStringLiteral("b"),
                                 QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC),
                                 QStringLiteral("Later"),
                                 QStringLiteral("Quorvalen"),
                                 {later}}));
        // The viewer holds all three types, logs included, so logs are not skipped merely for
        // having no handler.
        for (const Association& association : {markdown, csv, log})
            registry->setDefault(association, viewer);
        if (refused)
            writer->refuse(markdown);
        // CSV is entered in the writer's laterDefaults and is nevertheless expected under released
        // in both rows.
        writer->laterDefaults = {csv.key()};

        QStringList progress;
        const UninstallReport report =
            QCoro::waitFor(uninstaller().restoreBaselines([&](const QString& key) { progress.append(key); }));

        // The oldest record's lines, with every app any record says a change could have written there.
        QCOMPARE(writer->writes, (QStringList{QStringLiteral("lists -> text/csv"),
                                              QStringLiteral("lists -> text/markdown")}));
        // Quorvalen appears in both records but is passed on once. The newer record gives
        // Quorvalen, and the older one then adds just the viewer.
        QCOMPARE(writer->changedToOf.value(markdown.key()), (QStringList{self, viewer.bundleID}));
        QCOMPARE(writer->lastPrevious, PreviousDefault::WhereItStands);
        QCOMPARE(progress, (QStringList{csv.key(), markdown.key()}));
        UninstallReport expected;
        // Such types are reported as released and not as restored, because no particular app got
        // them back. When its lists are refused Markdown moves to failed, and CSV, handled before
        // it, is unaffected.
        expected.released = refused ? QStringList{csv.key()} : QStringList{csv.key(), markdown.key()};
        if (refused)
            expected.failed = {markdown.key()};
        QCOMPARE(report, expected);
    }
};

QUORVALEN_TEST_MAIN(TestUninstaller)
#include "tst_uninstaller.moc"
