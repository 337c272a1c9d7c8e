#include "AssocEnvironment.h"
#include "ChooserSet.h"
#include "FixtureApps.h"
#include "GioMime.h"
#include "LinuxPlatform.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Resources.h"
#include "TestHome.h"
#include "XvfbSession.h"

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

// Router mode for real: the `quorvalen` program itself on a real display (Xvfb with a window manager),
// started with files the way the desktop starts it, in this process's temporary home. Fixture apps record the
// arguments they were started with. Routes and choosers are stored the way Quorvalen stores them, with
// Quorvalen's own desktop entry as the default handler of the routed type.
class TestForwardingEndToEnd : public QObject
{
    Q_OBJECT

    const QString routedID = QStringLiteral("org.example.Routed");
    const QString firstID = QStringLiteral("org.example.First");
    const QString secondID = QStringLiteral("org.example.Second");
    const QString painterID = QStringLiteral("org.example.Painter");
    const QString readerID = QStringLiteral("org.example.Reader");
    const QString pdf = QStringLiteral("application/pdf");

    // A loaded two-core machine starts a Qt program slowly; every wait is on a condition, with room to spare.
    static constexpr int processTimeoutMs = 60000;
    static constexpr int launchTimeoutMs = 30000;
    static constexpr std::chrono::seconds windowTimeout{60};

    std::optional<AssocEnvironment> m_env;
    std::unique_ptr<QProcess> m_interactive;

    // Where a session bus would be: nothing listens there, so neither process reaches any keyring, and the
    // integrity key lives in the local data folder for both.
    static QString noBusAddress()
    {
        return QStringLiteral("unix:path=") +
               QDir(TestHome::root()).filePath(QStringLiteral("no-session-bus"));
    }

    static std::unique_ptr<QProcess> startQuorvalen(const QStringList& arguments,
                                                    const QString& starter = QStringLiteral("forwarding"))
    {
        QProcessEnvironment changes;
        changes.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), noBusAddress());
        changes.insert(QStringLiteral("FORWARDING_TEST_STARTER"), starter);
        return XvfbSession::shared().start(QStringLiteral(QUORVALEN_BINARY), arguments, changes);
    }

    // Every file in Quorvalen's two data folders, by path.
    static QStringList dataFiles()
    {
        QStringList files;
        for (const QString& folder : {TestHome::localDataDir(), TestHome::portableDataDir()}) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext())
                files.append(it.next());
        }
        files.sort();
        return files;
    }

    static int launchCount()
    {
        return int(
            QDir(QDir(TestHome::root()).filePath(QStringLiteral("launches"))).entryList(QDir::Files).size());
    }

    // Files of the given names in a fresh folder; their paths.
    static QStringList writeFiles(const QStringList& names, const QByteArray& content)
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("opened"));
        QStringList paths;
        for (const QString& name : names) {
            paths.append(QDir(folder).filePath(name));
            TestHome::writeFile(paths.last(), content);
        }
        return paths;
    }

    // Which process started the routed app: a file named after the starter's name, which each Quorvalen
    // process is given in its environment and hands on to what it launches.
    static QString startersFolder() { return QDir(TestHome::root()).filePath(QStringLiteral("starters")); }

    // The routed app records its arguments like every fixture app, and also which process started it.
    void installRoutedApp() const
    {
        QDir().mkpath(startersFolder());
        const QString wrapper = QDir(TestHome::root()).filePath(QStringLiteral("routed-app.sh"));
        TestHome::writeFile(
            wrapper, QStringLiteral("#!/bin/sh\n: > \"%1/$FORWARDING_TEST_STARTER\"\nexec \"%2\" %3 \"$@\"\n")
                         .arg(startersFolder(), FixtureApps::recorderScript(), routedID)
                         .toUtf8());
        QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        TestHome::writeFile(
            QDir(FixtureApps::applicationsFolder()).filePath(routedID + QStringLiteral(".desktop")),
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Routed\nExec=%1 %U\n"
                           "MimeType=%2;\n")
                .arg(wrapper, pdf)
                .toUtf8());
    }

    AppRef app(const QString& id) const
    {
        const auto found = m_env->registry()->application(id);
        if (!found)
            qFatal("%s is not installed", qPrintable(id));
        return *found;
    }

    // The process ends by itself, normally and with status 0.
    static bool endsByItself(QProcess& process)
    {
        return process.waitForFinished(processTimeoutMs) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QString::fromLatin1(tool) +
                                 QStringLiteral(" is not installed (scripts/install-deps.sh installs it)")));
        }
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));

        OwnBundle::install(PlistReader());
        installRoutedApp();
        FixtureApps::install({firstID, QStringLiteral("First"), {QStringLiteral("text/plain")}});
        FixtureApps::install({secondID, QStringLiteral("Second"), {QStringLiteral("text/plain")}});
        FixtureApps::install({painterID, QStringLiteral("Painter"), {QStringLiteral("image/png")}});
        FixtureApps::install({readerID, QStringLiteral("Reader"), {pdf}});
        FixtureApps::refreshDatabase();
        // PDF files open in the reader until a route sends them elsewhere.
        QCOMPARE(QProcess::execute(QStringLiteral("gio"),
                                   {QStringLiteral("mime"), pdf, readerID + QStringLiteral(".desktop")}),
                 0);
        const ProxyApp proxy = OwnEntryFixture::install();
        const std::shared_ptr<UserDefaults> defaults = LinuxPlatform::standardDefaults();
        m_env = AssocEnvironment::live(proxy, Resources::path(QStringLiteral("groups.json")), defaults,
                                       LinuxPlatform::ports());
        QVERIFY2(!m_env->integrityKeyIsTemporary(), "the key is kept in the local data folder");

        // Router mode: routing PDF files to the app makes Quorvalen their default and stores the route.
        RouterSettings(defaults).setOn(true);
        const QList<Target> targets{Target::ext(QStringLiteral("pdf"))};
        auto reading = m_env->readCache(targets, {}, {});
        const HandlerCache cache = QCoro::waitFor(std::move(reading));
        QList<ResolvedTarget> resolved;
        for (auto it = cache.resolved.cbegin(); it != cache.resolved.cend(); ++it)
            if (it.key() == targets.first().key())
                resolved.append(it.value());
        QCOMPARE(resolved.size(), 1);
        AssociationEngine engine = m_env->engine();
        auto applying = engine.apply(resolved, app(routedID), QStringLiteral("PDF"));
        const QList<ApplyResult> results = QCoro::waitFor(std::move(applying));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().status, ApplyStatus::proxied());
        QCOMPARE(GioMime::query(pdf).defaultDesktopFile, QFileInfo(proxy.url.toLocalFile()).fileName());
        QCOMPARE(m_env->routes()->route(pdf)->targetBundleID, routedID);

        // Text files ask every time, between two apps.
        m_env->chooserStore().save(ChooserSet({Chooser{
            Target::ext(QStringLiteral("txt")), {Runner(app(firstID)), Runner(app(secondID))}, {}}}));
    }

    void routedFile_reachesItsAppIntact_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("spaces") << QStringList{QStringLiteral("annual report 2026.pdf")};
        QTest::newRow("quotes") << QStringList{QStringLiteral("the \"final\" 'one'.pdf")};
        QTest::newRow("new line") << QStringList{QStringLiteral("first\nsecond.pdf")};
        QTest::newRow("semicolon") << QStringList{QStringLiteral("a;b.pdf")};
        QTest::newRow("command substitution")
            << QStringList{QStringLiteral("$(touch pwned) `touch pwned`.pdf")};
        QTest::newRow("two at once") << QStringList{QStringLiteral("one; two.pdf"),
                                                    QStringLiteral("x \"$(touch pwned)\"\n'y'.pdf")};
    }

    // Each file arrives as one argument, exactly as named; nothing in a name runs; the process ends by itself
    // and leaves Quorvalen's data folders as they were.
    void routedFile_reachesItsAppIntact()
    {
        QFETCH(QStringList, names);
        const QStringList paths = writeFiles(names, "%PDF-1.4\n");
        const QStringList before = dataFiles();
        const qsizetype launches = FixtureApps::recordedLaunches(routedID).size();

        const QString starter = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto forwarding = startQuorvalen(paths, starter);
        QVERIFY2(endsByItself(*forwarding), "the forwarding process did not end by itself");
        QVERIFY(FixtureApps::waitForLaunches(routedID, int(launches) + 1, launchTimeoutMs));
        QCOMPARE(FixtureApps::recordedLaunches(routedID).last(), paths);
        QVERIFY(QFile::exists(QDir(startersFolder()).filePath(starter)));

        const QString folder = QFileInfo(paths.first()).path();
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("pwned"))));
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
        QVERIFY(!QFile::exists(QDir(TestHome::home()).filePath(QStringLiteral("pwned"))));
        QCOMPARE(dataFiles(), before);
        QVERIFY(!QFile::exists(m_env->locations().baselinesFile()));
    }

    // A text file asks: the panel appears, and Ctrl+2 opens the file with the second app only.
    void askingType_showsThePanel_secondAppByKey()
    {
        const QStringList paths = writeFiles({QStringLiteral("notes for 'Mo' ; $(id).txt")}, "hello\n");
        const QStringList before = dataFiles();
        const int launches = launchCount();

        auto forwarding = startQuorvalen(paths);
        XvfbSession& session = XvfbSession::shared();
        const auto panel = session.findWindow(QStringLiteral("^Quorvalen$"), windowTimeout);
        QVERIFY2(panel, "the chooser panel did not appear");
        const auto frame = session.geometry(*panel);
        QVERIFY(frame);
        QCOMPARE(frame->width(), 420);
        QVERIFY(session.activate(*panel));
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+2")));

        QVERIFY(FixtureApps::waitForLaunches(secondID, 1, launchTimeoutMs));
        QCOMPARE(FixtureApps::recordedLaunches(secondID), QList<QStringList>{paths});
        QVERIFY2(endsByItself(*forwarding), "the process did not end after the answer");
        QCOMPARE(FixtureApps::recordedLaunches(firstID).size(), 0);
        QCOMPARE(launchCount(), launches + 1);
        QCOMPARE(dataFiles(), before);
    }

    // A file no route covers: the recovery alert asks (another app could take it); Escape ends the process
    // with nothing opened and nothing written.
    void unroutedFile_recoveryAlert_escapeOpensNothing()
    {
        const QStringList paths =
            writeFiles({QStringLiteral("holiday \"beach\" $(x).png")}, QByteArray("\x89PNG\r\n\x1a\n", 8));
        const QStringList before = dataFiles();
        const QString defaultBefore = GioMime::query(QStringLiteral("image/png")).defaultDesktopFile;
        const int launches = launchCount();

        auto forwarding = startQuorvalen(paths);
        XvfbSession& session = XvfbSession::shared();
        const auto alert = session.findWindow(QStringLiteral("^Quorvalen$"), windowTimeout);
        QVERIFY2(alert, "the recovery alert did not appear");
        QVERIFY(session.activate(*alert));
        QVERIFY(session.sendKeys(QStringLiteral("Escape")));
        QVERIFY2(endsByItself(*forwarding), "the process did not end after Escape");

        // A launch would have been started before the process ended; give its recorder a moment to write.
        QTest::qWait(1000);
        QCOMPARE(launchCount(), launches);
        QCOMPARE(dataFiles(), before);
        QCOMPARE(GioMime::query(QStringLiteral("image/png")).defaultDesktopFile, defaultBefore);
        QVERIFY(!m_env->routes()->route(QStringLiteral("image/png")));
    }

    // While an interactive Quorvalen runs, a second start with a file hands it over and ends at once; the
    // running one forwards it.
    void runningQuorvalen_forwardsWhatIsHandedOver()
    {
        XvfbSession& session = XvfbSession::shared();
        m_interactive = startQuorvalen({}, QStringLiteral("interactive"));
        QVERIFY(m_interactive->waitForStarted(processTimeoutMs));
        // In router mode the main window's title says so.
        const auto window = session.findWindow(QStringLiteral("^Quorvalen — "), windowTimeout);
        QVERIFY2(window, "the main window did not appear");

        const QStringList paths = writeFiles({QStringLiteral("handed \"over\"; $(x)\n.pdf")}, "%PDF-1.4\n");
        const qsizetype launches = FixtureApps::recordedLaunches(routedID).size();
        auto second = startQuorvalen(paths, QStringLiteral("second"));
        QVERIFY2(endsByItself(*second), "the second start did not hand over and end");
        QVERIFY(FixtureApps::waitForLaunches(routedID, int(launches) + 1, launchTimeoutMs));
        QCOMPARE(FixtureApps::recordedLaunches(routedID).last(), paths);
        // The running Quorvalen started the app, not the second start.
        QVERIFY(QFile::exists(QDir(startersFolder()).filePath(QStringLiteral("interactive"))));
        QVERIFY(!QFile::exists(QDir(startersFolder()).filePath(QStringLiteral("second"))));
        QCOMPARE(m_interactive->state(), QProcess::Running);

        QVERIFY(session.activate(*window));
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+q")));
        QVERIFY2(endsByItself(*m_interactive), "the interactive process did not quit");
    }

    void cleanupTestCase()
    {
        if (m_interactive && m_interactive->state() != QProcess::NotRunning) {
            m_interactive->kill();
            m_interactive->waitForFinished(5000);
        }
    }
};

// The display test main, except that a machine without the display tools skips the test with the reason.
int main(int argc, char** argv)
{
    TestHome::setUpProcess();
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            QFile::encodeName(QStringLiteral("unix:path=") +
                              QDir(TestHome::root()).filePath(QStringLiteral("no-session-bus"))));
    XvfbSession::startShared();
    QApplication app(argc, argv);
    TestForwardingEndToEnd tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_forwardingendtoend.moc"
