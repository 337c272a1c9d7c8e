/*
 * Puts desktop entries in a test home, asks the registry and the database for applications,
 * defaults and launches, and checks the answers against `gio mime` or against values written out
 * here. Reads go through the registry, writes through the fixture, and launches through the
 * database, whose started programs leave records that the cases read back. The cases share one
 * fixture, and nothing here resets it between them. A default written by one case is therefore
 * still set for the next, so the cases that expect the first defaults have to stay ahead of those
 * that write.
 */
#include "GioHandlersFixture.h"
#include "GioMime.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Keeps the order of the applications, so comparing the result checks their ranking as well as
// which ones are there. The suffix is added because bundle identifiers go without it:
// org.example.Editor becomes org.example.Editor.desktop.
QStringList idsOf(const QList<AppRef>& apps)
{
    QStringList ids;
    for (const AppRef& app : apps)
        ids.append(app.bundleID + QStringLiteral(".desktop"));
    return ids;
}

// The registry's answer for a MIME type must be exactly what `gio mime` reports.
void compareWithGio(const GioHandlersFixture& f, const QString& identifier, const QString& mimeType)
{
    // The two names differ when the registry is asked in its own terms: public.html goes to the
    // registry, text/html to GIO.
    const GioMime gio = GioMime::query(mimeType);
    const auto current = f.registry->defaultApplicationForType(identifier);
    // No default becomes a null string, which QCOMPARE takes as equal to an empty one. A failed
    // comparison returns from this helper only: the calling case is marked as failed but runs on.
    QCOMPARE(current ? current->bundleID + QStringLiteral(".desktop") : QString(), gio.defaultDesktopFile);
    QCOMPARE(idsOf(f.registry->applicationsForType(identifier)), gio.registered);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// rows for the slot of the same name without that ending.
class TestGioHandlers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fixture = std::make_unique<GioHandlersFixture>(); }

    void reads_agreeWithGioMime_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("mimeType");
        QTest::newRow("text") << QStringLiteral("text/plain") << QStringLiteral("text/plain");
        // C source is a kind of text: its candidates include the text applications, in GIO's order.
        QTest::newRow("subtype") << QStringLiteral("text/x-csrc") << QStringLiteral("text/x-csrc");
        // The registry has to translate this identifier to text/html before its answer can match.
        QTest::newRow("bridged") << QStringLiteral("public.html") << QStringLiteral("text/html");
        // The registry is asked by the alias, GIO by the type it stands for, and both must name
        // the same applications.
        QTest::newRow("alias") << QStringLiteral("application/x-pdf") << QStringLiteral("application/pdf");
    }
    void reads_agreeWithGioMime()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, mimeType);
        compareWithGio(*m_fixture, identifier, mimeType);
    }

    // A scheme is looked up as a MIME type made from its name: https is compared with what GIO
    // holds for x-scheme-handler/https. A scheme without a handler gives no value, not an empty
    // application.
    void schemes_readThroughSchemeHandlerTypes()
    {
        const auto mail = m_fixture->registry->defaultApplicationForScheme(QStringLiteral("mailto"));
        QVERIFY(mail);
        QCOMPARE(mail->bundleID, QStringLiteral("org.example.Editor"));
        QCOMPARE(idsOf(m_fixture->registry->applicationsForScheme(QStringLiteral("https"))),
                 GioMime::query(QStringLiteral("x-scheme-handler/https")).registered);
        QCOMPARE(m_fixture->registry->defaultApplicationForScheme(QStringLiteral("gopher")), std::nullopt);
    }

    void unknownType_readsNothing()
    {
        QCOMPARE(m_fixture->registry->defaultApplicationForType(QStringLiteral("x-nothing/none")),
                 std::nullopt);
        QVERIFY(m_fixture->registry->applicationsForType(QStringLiteral("public.data")).isEmpty());
    }

    // The lookups by identifier and by file location are separate ways in, so a hidden entry must
    // be missing from both.
    void hiddenEntry_isNotInstalled_noDisplayIs()
    {
        QCOMPARE(m_fixture->registry->application(QStringLiteral("org.example.Ghost")), std::nullopt);
        QCOMPARE(m_fixture->registry->applicationAt(
                     QUrl::fromLocalFile(GioHandlersFixture::entryPath(QStringLiteral("org.example.Ghost")))),
                 std::nullopt);
        const auto viewer = m_fixture->registry->application(QStringLiteral("org.example.Viewer"));
        QVERIFY(viewer);
        QCOMPARE(viewer->name, QStringLiteral("Document Viewer"));
        QCOMPARE(viewer->url,
                 QUrl::fromLocalFile(GioHandlersFixture::entryPath(QStringLiteral("org.example.Viewer"))));
    }

    // The identifier comes from the path below the applications folder, with each slash turned
    // into a dash: vendor/tool.desktop gives vendor-tool, not tool.
    void bundleIdentifier_isTheDesktopFileId()
    {
        const QString nested = QDir(FixtureApps::applicationsFolder()).filePath(QStringLiteral("vendor"));
        const QString nestedPath =
            FixtureApps::install({QStringLiteral("tool"), QStringLiteral("Tool"), {}}, nested);
        QCOMPARE(m_fixture->database->bundleIdentifier(QUrl::fromLocalFile(nestedPath)),
                 QStringLiteral("vendor-tool"));
    }

    // Paths come from synced and imported files, and an entry's Exec is a command: only an entry of an
    // applications folder is an application, whatever the path says.
    void entryOutsideTheApplicationsFolders_isNeverAnApplication_data()
    {
        QTest::addColumn<QString>("path");
        // The entry is really installed on disk, only in another folder, so it is turned down for
        // where it lies and not for being absent.
        const QString loose = FixtureApps::install(
            {QStringLiteral("org.example.Loose"), QStringLiteral("Loose"), {QStringLiteral("text/plain")}},
            TestHome::makeFolder(QStringLiteral("loose")));
        QTest::newRow("home folder") << loose;
        // As text this path begins with the applications folder, but its two dot-dot steps lead
        // out of it. A check of the prefix alone would accept it.
        QTest::newRow("dot-dot out of an applications folder")
            << FixtureApps::applicationsFolder() + QStringLiteral("/../../loose/org.example.Loose.desktop");
        // What a relative path points to depends on the working directory of the process.
        QTest::newRow("relative") << QStringLiteral("loose/org.example.Loose.desktop");
        // The folder carries a property list with a bundle identifier, so it must be refused even
        // though an identifier could be read from it.
        const QString app = TestHome::makeFolder(QStringLiteral("Bundles")) + QStringLiteral("/Loose.app");
        TestHome::writeFile(
            app + QStringLiteral("/Contents/Info.plist"),
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
            "<string>org.example.Loose</string></dict></plist>");
        QTest::newRow("app folder") << app;
    }
    void entryOutsideTheApplicationsFolders_isNeverAnApplication()
    {
        QFETCH(QString, path);
        const QUrl location = QUrl::fromLocalFile(path);
        QCOMPARE(m_fixture->database->bundleIdentifier(location), std::nullopt);
        QCOMPARE(m_fixture->registry->applicationAt(location), std::nullopt);
        // A recorded runner at such a path is found by its bundle identifier, and here there is none.
        QCOMPARE(m_fixture->registry->application(
                     Runner(QStringLiteral("org.example.Loose"), path, QStringLiteral("Loose"))),
                 std::nullopt);

        const QString file =
            QDir(TestHome::makeFolder(QStringLiteral("outside-files"))).filePath(QStringLiteral("note.txt"));
        TestHome::writeFile(file, "x");
        const auto opened = m_fixture->database->open({QUrl::fromLocalFile(file)}, location);
        // This check comes first because the error may be read only when the result holds one.
        QVERIFY(!opened);
        QVERIFY2(opened.error().contains(QStringLiteral("not an installed application")),
                 qPrintable(opened.error()));
        // Built by hand, because the registry gives out no such application and the write must be
        // refused even when a caller makes one up.
        const AppRef loose{QStringLiteral("org.example.Loose"), QStringLiteral("Loose"), location};
        QVERIFY(!m_fixture->setDefault(loose, QStringLiteral("text/plain")));
        // A list that was never created passes as well. If it exists, it must not mention the
        // refused entry.
        QFile list(GioHandlerDatabase::userList());
        QVERIFY(!list.open(QIODevice::ReadOnly) || !list.readAll().contains("Loose"));

        // The entry's program never ran: its launch would have been recorded.
        QTest::qWait(200);
        // Programs start asynchronously, so an empty record means something only after the wait.
        QVERIFY(FixtureApps::recordedLaunches(QStringLiteral("org.example.Loose")).isEmpty());
    }

    // The outside entry borrows the identifier of an installed application. The recorded path is
    // passed over, the identifier leads to the installed entry, and both location and name come
    // from there, so the name is Document Viewer and not Impostor.
    void runnerAtAnOutsidePath_isFoundByItsBundleIdentifier()
    {
        const QString outside =
            FixtureApps::install({QStringLiteral("org.example.Viewer"), QStringLiteral("Impostor"), {}},
                                 TestHome::makeFolder(QStringLiteral("impostor")));
        const auto app = m_fixture->registry->application(
            Runner(QStringLiteral("org.example.Viewer"), outside, QStringLiteral("Impostor")));
        QVERIFY(app);
        QCOMPARE(app->url,
                 QUrl::fromLocalFile(GioHandlersFixture::entryPath(QStringLiteral("org.example.Viewer"))));
        QCOMPARE(app->name, QStringLiteral("Document Viewer"));
    }

    void writes_areReadBackAndAgreeWithGioMime()
    {
        const AppRef viewer = m_fixture->app(QStringLiteral("org.example.Viewer"));
        const AppRef browser = m_fixture->app(QStringLiteral("org.example.Browser"));
        const AppRef editor = m_fixture->app(QStringLiteral("org.example.Editor"));
        QVERIFY(m_fixture->setDefault(viewer, QStringLiteral("text/plain")));
        QCOMPARE(m_fixture->registry->defaultApplicationForType(QStringLiteral("text/plain")), viewer);
        compareWithGio(*m_fixture, QStringLiteral("text/plain"), QStringLiteral("text/plain"));
        // Added to the candidates of a type it did not declare.
        QVERIFY(m_fixture->setDefault(editor, QStringLiteral("public.html")));
        compareWithGio(*m_fixture, QStringLiteral("public.html"), QStringLiteral("text/html"));
        QVERIFY(
            m_fixture->registry->canHandle(editor, Association::contentType(QStringLiteral("public.html"))));
        // Moves the default on from the editor, so the comparison also covers a type whose earlier
        // default was an added application.
        QVERIFY(m_fixture->setDefault(browser, QStringLiteral("public.html")));
        compareWithGio(*m_fixture, QStringLiteral("public.html"), QStringLiteral("text/html"));

        QVERIFY(m_fixture->setDefaultForScheme(editor, QStringLiteral("https")));
        QCOMPARE(m_fixture->registry->defaultApplicationForScheme(QStringLiteral("https")), editor);
        // Asks GIO directly too, so the registry cannot pass by merely remembering its own write.
        QCOMPARE(GioMime::query(QStringLiteral("x-scheme-handler/https")).defaultDesktopFile,
                 QStringLiteral("org.example.Editor.desktop"));
    }

    void writeToUnknownType_failsWithItsName()
    {
        const auto result = m_fixture->setDefault(m_fixture->app(QStringLiteral("org.example.Editor")),
                                                  QStringLiteral("x-nothing/none"));
        // Compares the whole error, so its kind counts as well as its text.
        QCOMPARE(result, std::unexpected(
                             HandlerError::workspace(QStringLiteral("unknown content type x-nothing/none"))));
        QFile list(GioHandlerDatabase::userList());
        QVERIFY(!list.open(QIODevice::ReadOnly) || !list.readAll().contains("x-nothing"));
    }

    void writeTheDesktopDoesNotFollow_didNotTakeOver()
    {
        // A hidden entry is not installed: the desktop keeps the old default however the list reads.
        const AppRef ghost =
            GioHandlersFixture::entry(QStringLiteral("org.example.Ghost"), QStringLiteral("Ghost"));
        QCOMPARE(m_fixture->setDefault(ghost, QStringLiteral("application/pdf")).error().description(),
                 QStringLiteral("Ghost did not take over application/pdf"));
        // The message names the bare scheme the caller passed, not x-scheme-handler/mailto.
        QCOMPARE(m_fixture->setDefaultForScheme(ghost, QStringLiteral("mailto")).error().description(),
                 QStringLiteral("Ghost did not take over mailto"));
    }

    void launch_passesEachNameAsOneIntactArgument()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("launch"));
        // Each name holds something that a shell, a list separator or an Exec field code could
        // split or expand. Split at its space, the first would arrive as two arguments.
        const QStringList names{QStringLiteral("with space.txt"),
                                QStringLiteral("quote's \"double\".txt"),
                                QStringLiteral("semi;colon.txt"),
                                QStringLiteral("$(touch pwned).txt"),
                                QStringLiteral("back`touch pwned`tick.txt"),
                                QStringLiteral("new\nline.txt"),
                                QStringLiteral("100% done.txt")};
        // Both lists are filled in the same order, so the recorded arguments can be compared
        // directly with the paths.
        QStringList paths;
        QList<QUrl> urls;
        for (const QString& name : names) {
            paths.append(QDir(folder).filePath(name));
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            urls.append(QUrl::fromLocalFile(paths.last()));
        }
        const AppRef opener = m_fixture->app(QStringLiteral("org.example.Opener"));
        QVERIFY(m_fixture->database->open(urls, opener.url));
        // Wait before reading, since taking the first of no records would fail. That one record
        // must hold all seven paths, which shows that the files went to a single launch.
        QVERIFY(FixtureApps::waitForLaunches(QStringLiteral("org.example.Opener"), 1));
        QCOMPARE(FixtureApps::recordedLaunches(QStringLiteral("org.example.Opener")).first(), paths);

        // Links reach an app that takes URLs as the very same URLs; GIO hands it local files as paths.
        const AppRef browser = m_fixture->app(QStringLiteral("org.example.Browser"));
        // The second link is the file URL ending in 100%25%20done.txt, which must arrive decoded
        // as the path ending in 100% done.txt.
        const QList<QUrl> links{QUrl(QStringLiteral("https://example.org/a b?q=$(x);y")), urls.last()};
        QVERIFY(m_fixture->database->open(links, browser.url));
        QVERIFY(FixtureApps::waitForLaunches(QStringLiteral("org.example.Browser"), 1));
        const QStringList received =
            FixtureApps::recordedLaunches(QStringLiteral("org.example.Browser")).first();
        QCOMPARE(received.size(), 2);
        // Parsed back into a URL, so that a different spelling of the same link, such as its space
        // written as %20, does not count as a change.
        QCOMPARE(QUrl(received[0]), links[0]);
        QCOMPARE(received[1], paths.last());
        // Had a shell expanded either touch command, it would have left this file in its working
        // directory, so both the launch folder and the current one are checked.
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("pwned"))));
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
    }

private:
    std::unique_ptr<GioHandlersFixture> m_fixture;
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included below,
// after the class.
QUORVALEN_TEST_MAIN(TestGioHandlers)
#include "tst_giohandlers.moc"
