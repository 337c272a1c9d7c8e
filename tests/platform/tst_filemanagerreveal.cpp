/*
 * Checks what DesktopWorkspace::reveal leaves behind, either a recorded start of a fixture
 * application that handles folders or a call recorded by a fake bus service. The setup creates a
 * folder and files whose names are full of characters a shell or a URL treats specially. The first
 * test needs the bus name to be free, and the second claims it and releases it at the end. Both go
 * through the reveal() helper, which keeps events flowing while the call runs on another thread.
 */
#include "DesktopBundleReader.h"
#include "DesktopWorkspace.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "PlistReader.h"
#include "TestHome.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFuture>
#include <QTest>
#include <QtConcurrent>

namespace {

const QString filesApp = QStringLiteral("org.example.Files");
const QString serviceName = QStringLiteral("org.freedesktop.FileManager1");

// A file manager on the test's private bus that only records what it was asked to show.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // One entry per ShowItems call, so the size counts calls and the inner list holds the URIs of
    // one call.
    QList<QStringList> shown;
    QStringList startupIds;

public Q_SLOTS:
    // ExportAllSlots publishes this slot under its own name, so the name and the parameter types,
    // a string list and a string, form the D-Bus method callers look for. Renaming it would break
    // the match.
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        shown.append(uris);
        startupIds.append(startupId);
    }
};

} // namespace

// Revealing over a private session bus: the file manager's ShowItems when one answers, the folder otherwise.
// The reveal blocks on the bus, so it runs off this thread while this thread's event loop serves the fake.
class TestFileManagerReveal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test must run inside dbus-run-session");
        FixtureApps::Entry files{filesApp, QStringLiteral("Files"), {QStringLiteral("inode/directory")}};
        // %F passes local paths instead of URIs, which is why the recorded arguments can be
        // compared with m_folder directly.
        files.execField = QStringLiteral("%F");
        FixtureApps::install(files);
        FixtureApps::refreshDatabase();
        const auto bundles = std::make_shared<DesktopBundleReader>(std::make_shared<PlistReader>());
        m_workspace =
            std::make_unique<DesktopWorkspace>(std::make_shared<GioHandlerDatabase>(bundles), bundles);

        // Quotes, a semicolon and $(x) in the folder name would split or expand if the path ever
        // passed through a shell unquoted.
        m_folder = TestHome::makeFolder(QStringLiteral("it's \"here\"; $(x)"));
        for (const QString& name :
             {QStringLiteral("a b.txt"), QStringLiteral("semi;colon $(touch pwned).txt"),
              QStringLiteral("100% \"done\".txt")}) {
            m_paths.append(QDir(m_folder).filePath(name));
            TestHome::writeFile(m_paths.last(), "x");
        }
    }

    void noFileManagerOnTheBus_opensTheFolder()
    {
        // Without this the launch below would prove nothing, as a registered file manager could
        // answer instead.
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName));
        QVERIFY(reveal({QUrl::fromLocalFile(m_paths.first())}));
        QVERIFY(FixtureApps::waitForLaunches(filesApp, 1));
        QCOMPARE(FixtureApps::recordedLaunches(filesApp).first(), QStringList{m_folder});
    }

    void fileManager_showsEveryLocalFileSelected()
    {
        FakeFileManager manager;
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The object is registered before the name, so a caller that finds the service also finds
        // its object.
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(serviceName));

        // A web address has no local file to show: four URLs go in, and the three paths must come
        // out in their order.
        QList<QUrl> urls{QUrl(QStringLiteral("https://example.org/page"))};
        for (const QString& path : m_paths)
            urls.append(QUrl::fromLocalFile(path));
        // The launch from the test before is already on record, so the count is compared rather
        // than expected to be zero.
        const int launchesBefore = int(FixtureApps::recordedLaunches(filesApp).size());
        QVERIFY(reveal(urls));

        QCOMPARE(manager.shown.size(), 1);
        QStringList shownPaths;
        for (const QString& uri : manager.shown.first())
            shownPaths.append(QUrl(uri).toLocalFile());
        QCOMPARE(shownPaths, m_paths);
        QCOMPARE(manager.startupIds, QStringList{QString()});
        // A folder opened by mistake would be recorded by another process with a delay, so an
        // immediate check could miss it.
        QTest::qWait(200);
        QCOMPARE(FixtureApps::recordedLaunches(filesApp).size(), launchesBefore);
        // This file would appear if a shell expanded the $(touch pwned) in one of the names while
        // working in that folder.
        QVERIFY(!QFile::exists(QDir(m_folder).filePath(QStringLiteral("pwned"))));

        bus.unregisterService(serviceName);
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }

private:
    // Simply waiting on the future would deadlock: the worker blocks until the fake answers, and
    // the fake answers on this thread. qWait processes events between checks, and after ten
    // seconds an error is returned instead of calling result(), which would block.
    std::expected<void, QString> reveal(const QList<QUrl>& urls)
    {
        QFuture<std::expected<void, QString>> done =
            QtConcurrent::run([this, urls] { return m_workspace->reveal(urls); });
        QDeadlineTimer deadline(10000);
        while (!done.isFinished() && !deadline.hasExpired())
            QTest::qWait(10);
        if (!done.isFinished())
            return std::unexpected(QStringLiteral("the reveal did not return"));
        return done.result();
    }

    std::unique_ptr<DesktopWorkspace> m_workspace;
    QString m_folder;
    QStringList m_paths;
};

QUORVALEN_TEST_MAIN(TestFileManagerReveal)
#include "tst_filemanagerreveal.moc"
