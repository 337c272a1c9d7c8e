/*
 * Opens files, reveals them and looks up icons through DesktopWorkspace, using small desktop
 * entries installed in the test home. initTestCase installs the entries, refreshes the database
 * and only then builds the one workspace the tests share. Launched applications record their
 * arguments, and since they run as processes of their own, a test waits for the launch before it
 * reads the record. Records add up over the run. File names that contain "touch pwned" would leave
 * a file of that name if a shell ever ran them.
 */
#include "DesktopBundleReader.h"
#include "DesktopWorkspace.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "PlistReader.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Each id is also the file name of its entry, without ".desktop".
const QString pathApp = QStringLiteral("org.example.PathApp");
const QString uriApp = QStringLiteral("org.example.UriApp");
const QString filesApp = QStringLiteral("org.example.Files");

// The workspace is given an application as the file URL of its desktop entry. The file need not
// exist, so this also builds the URL of a missing one.
QUrl entryUrl(const QString& id)
{
    return QUrl::fromLocalFile(
        QDir(FixtureApps::applicationsFolder()).filePath(id + QStringLiteral(".desktop")));
}

// Names a shell would split, expand or run; each must arrive as one intact argument.
QStringList awkwardNames()
{
    return {QStringLiteral("with space.txt"), QStringLiteral("quote's \"double\".txt"),
            QStringLiteral("semi;colon.txt"), QStringLiteral("$(touch pwned).txt"),
            QStringLiteral("back`touch pwned`tick.txt")};
}

} // namespace

// The workspace over the real GIO in the test home, with no session bus: revealing falls back to opening
// the folder.
class TestWorkspace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The space in the path shows that an absolute icon path comes back whole.
        const QString iconFile = QDir(TestHome::root()).filePath(QStringLiteral("icons/uri app.png"));
        // Never a real image: looking up an icon's name must not depend on decoding it.
        TestHome::writeFile(iconFile, "not really an image");
        FixtureApps::Entry path{pathApp, QStringLiteral("Path App"), {QStringLiteral("text/plain")}};
        // With "%F" all files go into one launch as local paths; "%f" would mean a launch for each
        // file.
        path.execField = QStringLiteral("%F");
        path.icon = QStringLiteral("accessories-text-editor");
        FixtureApps::install(path);
        // An x-scheme-handler type is how an entry claims the links of a scheme. The Exec field
        // stays at the fixture's default here, unlike in the other two.
        FixtureApps::Entry uri{uriApp, QStringLiteral("Uri App"), {QStringLiteral("x-scheme-handler/https")}};
        uri.icon = iconFile;
        FixtureApps::install(uri);
        // Claiming inode/directory makes this the application that opens folders, which revealing
        // falls back to.
        FixtureApps::Entry files{filesApp, QStringLiteral("Files"), {QStringLiteral("inode/directory")}};
        files.execField = QStringLiteral("%F");
        FixtureApps::install(files);
        FixtureApps::Entry legacy{QStringLiteral("org.example.Legacy"), QStringLiteral("Legacy"), {}};
        // Theme icon names carry no file ending, but some older entries have one.
        legacy.icon = QStringLiteral("legacy-name.png");
        FixtureApps::install(legacy);
        FixtureApps::install({QStringLiteral("org.example.Plain"), QStringLiteral("Plain"), {}});
        FixtureApps::Entry ghost{QStringLiteral("org.example.Ghost"), QStringLiteral("Ghost"), {}};
        // The entry file exists but counts as not installed. It has an icon, so a failed icon
        // lookup is due to the hiding and not to a missing icon.
        ghost.hidden = true;
        ghost.icon = QStringLiteral("ghost");
        FixtureApps::install(ghost);
        FixtureApps::refreshDatabase();

        m_iconFile = iconFile;
        const auto bundles = std::make_shared<DesktopBundleReader>(std::make_shared<PlistReader>());
        m_workspace =
            std::make_unique<DesktopWorkspace>(std::make_shared<GioHandlerDatabase>(bundles), bundles);
        // Quotes, a semicolon and "$(x)" in the folder's name put awkward characters into the path
        // of every file the tests make in it.
        m_folder = TestHome::makeFolder(QStringLiteral("it's a \"folder\"; $(x)"));
    }

    void open_passesPathsAndLinksIntact()
    {
        QStringList paths;
        QList<QUrl> urls;
        for (const QString& name : awkwardNames()) {
            paths.append(QDir(m_folder).filePath(name));
            TestHome::writeFile(paths.last(), "x");
            urls.append(QUrl::fromLocalFile(paths.last()));
        }
        QVERIFY(m_workspace->open(urls, entryUrl(pathApp)));
        QVERIFY(FixtureApps::waitForLaunches(pathApp, 1));
        // The first launch holds all five paths, unchanged and in the order given.
        QCOMPARE(FixtureApps::recordedLaunches(pathApp).first(), paths);

        // An application that takes URIs gets links as they are; GIO hands it local files as paths.
        const QList<QUrl> mixed{QUrl(QStringLiteral("https://example.org/a b?q=$(x);y")), urls.first()};
        QVERIFY(m_workspace->open(mixed, entryUrl(uriApp)));
        QVERIFY(FixtureApps::waitForLaunches(uriApp, 1));
        const QStringList received = FixtureApps::recordedLaunches(uriApp).first();
        QCOMPARE(received.size(), 2);
        // Compared as URLs, since the space may arrive as "%20".
        QCOMPARE(QUrl(received[0]), mixed[0]);
        QCOMPARE(received[1], paths.first());
        // A shell could have run the names in either folder, so both are searched.
        QVERIFY(!QFile::exists(QDir(m_folder).filePath(QStringLiteral("pwned"))));
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
    }

    void open_refusesWhatIsNotInstalled_data()
    {
        QTest::addColumn<QUrl>("application");
        QTest::newRow("missing entry") << entryUrl(QStringLiteral("org.example.Gone"));
        QTest::newRow("hidden entry") << entryUrl(QStringLiteral("org.example.Ghost"));
        // This is a program and not a desktop entry, so it is refused even where the file exists.
        QTest::newRow("no desktop entry") << QUrl::fromLocalFile(QStringLiteral("/bin/sh"));
    }
    void open_refusesWhatIsNotInstalled()
    {
        QFETCH(QUrl, application);
        const auto opened = m_workspace->open({QUrl::fromLocalFile(m_folder)}, application);
        QVERIFY(!opened);
        // A refusal has to carry a text to show, not just fail.
        QVERIFY(!opened.error().isEmpty());
    }

    void reveal_withoutFileManager_opensTheFirstFilesFolder()
    {
        const QString inner = QDir(m_folder).filePath(QStringLiteral("inner; $(touch pwned)"));
        QDir().mkpath(inner);
        const QString first = QDir(inner).filePath(QStringLiteral("first file.txt"));
        const QString second = QDir(m_folder).filePath(QStringLiteral("second.txt"));
        TestHome::writeFile(first, "1");
        TestHome::writeFile(second, "2");
        // The link has no folder and is passed over. Of the two local files the first decides: its
        // folder is "inner", the second's is the one above.
        const QList<QUrl> urls{QUrl(QStringLiteral("https://example.org/")), QUrl::fromLocalFile(first),
                               QUrl::fromLocalFile(second)};
        // Counted first, so that an earlier launch of the same application cannot pass for this
        // one.
        const int before = int(FixtureApps::recordedLaunches(filesApp).size());
        QVERIFY(m_workspace->reveal(urls));
        QVERIFY(FixtureApps::waitForLaunches(filesApp, before + 1));
        // One argument, the folder itself and not the file in it, with its name unsplit.
        QCOMPARE(FixtureApps::recordedLaunches(filesApp).last(), QStringList{inner});
        QVERIFY(!QFile::exists(QDir(inner).filePath(QStringLiteral("pwned"))));
    }

    void reveal_withoutLocalFiles_fails()
    {
        // An empty list and a list with no local file both leave no folder to open, which is an
        // error and not a silent success.
        QVERIFY(!m_workspace->reveal({}));
        QVERIFY(!m_workspace->reveal({QUrl(QStringLiteral("mailto:someone@example.org"))}));
    }

    void iconName_readsTheEntry_data()
    {
        QTest::addColumn<QUrl>("application");
        QTest::addColumn<QString>("expected");
        QTest::newRow("theme name") << entryUrl(pathApp) << QStringLiteral("accessories-text-editor");
        // A marker for the path made in initTestCase; the test swaps in the real one.
        QTest::newRow("absolute path") << entryUrl(uriApp) << QStringLiteral("<icon file>");
        // Only a theme name loses its ending: "legacy-name.png" becomes "legacy-name", while the
        // absolute path above keeps its ".png".
        QTest::newRow("legacy ending dropped")
            << entryUrl(QStringLiteral("org.example.Legacy")) << QStringLiteral("legacy-name");
        // An installed application without an icon is a success with an empty name, unlike the
        // errors of the next test.
        QTest::newRow("no icon") << entryUrl(QStringLiteral("org.example.Plain")) << QString();
    }
    void iconName_readsTheEntry()
    {
        QFETCH(QUrl, application);
        QFETCH(QString, expected);
        if (expected == QLatin1String("<icon file>"))
            expected = m_iconFile;
        const auto name = m_workspace->iconName(application);
        QVERIFY(name);
        QCOMPARE(*name, expected);
    }

    void iconName_ofWhatIsNotInstalled_isAnError_data()
    {
        QTest::addColumn<QUrl>("application");
        QTest::newRow("missing entry") << entryUrl(QStringLiteral("org.example.Gone"));
        QTest::newRow("hidden entry") << entryUrl(QStringLiteral("org.example.Ghost"));
        // An empty URL names no entry at all and must give an error too, not an empty icon name.
        QTest::newRow("empty location") << QUrl();
    }
    void iconName_ofWhatIsNotInstalled_isAnError()
    {
        QFETCH(QUrl, application);
        const auto name = m_workspace->iconName(application);
        QVERIFY(!name);
        QVERIFY(!name.error().isEmpty());
    }

private:
    // Built once in initTestCase, after the entries are installed, and used by every test.
    std::unique_ptr<DesktopWorkspace> m_workspace;
    QString m_folder;
    QString m_iconFile;
};

QUORVALEN_TEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
