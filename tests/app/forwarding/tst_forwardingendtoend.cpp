#include "AppCopy.h"
#include "AssocEnvironment.h"
#include "ChooserSet.h"
#include "DisplayTestMain.h"
#include "FixtureApps.h"
#include "GioMime.h"
#include "InstanceElection.h"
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
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <cstring>
#include <fstream>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Router mode for real: the `quorvalen` program itself on a real display (Xvfb with a window manager),
// started with files the way the desktop starts it, in this process's temporary home. Fixture apps record the
// arguments they were started with. Routes and choosers are stored the way Quorvalen stores them, with
// Quorvalen's own desktop entry as the default handler of the routed type, of the asking type and of a type
// it holds without a route. Comma-separated files and links stay with apps of their own: Quorvalen was never
// put in charge of them.
class TestForwardingEndToEnd : public QObject
{
    Q_OBJECT

    const QString routedID = QStringLiteral("org.example.Routed");
    const QString firstID = QStringLiteral("org.example.First");
    const QString secondID = QStringLiteral("org.example.Second");
    const QString painterID = QStringLiteral("org.example.Painter");
    const QString browserID = QStringLiteral("org.example.Browser");
    const QString readerID = QStringLiteral("org.example.Reader");
    // RTF files are routed to an app that cannot be started: it needs a terminal, and the starts that open
    // them find none. It declares no type, so the route goes through Quorvalen whatever the desktop's
    // default.
    const QString consoleID = QStringLiteral("org.example.Console");
    // Two apps for comma-separated files, and a second browser; the desktop's default is the second by name.
    const QString alphaID = QStringLiteral("org.example.Alpha");
    const QString betaID = QStringLiteral("org.example.Beta");
    const QString atlasID = QStringLiteral("org.example.Atlas");
    const QString pdf = QStringLiteral("application/pdf");
    const QString csv = QStringLiteral("text/csv");
    // The icons of the two apps a text file asks between: one from the hicolor theme, one from a file.
    const QColor firstIcon = QColor(255, 0, 255);
    const QColor secondIcon = QColor(0, 255, 255);

    // A loaded two-core machine starts a Qt program slowly; every wait is on a condition, with room to spare.
    static constexpr int processTimeoutMs = 60000;
    static constexpr int launchTimeoutMs = 30000;
    static constexpr std::chrono::seconds windowTimeout{60};

    std::optional<AssocEnvironment> m_env;
    std::unique_ptr<QProcess> m_interactive;
    std::optional<QString> m_window;

    // Where a session bus would be: nothing listens there, so neither process reaches any keyring, and the
    // integrity key lives in the local data folder for both.
    static QString noBusAddress()
    {
        return QStringLiteral("unix:path=") +
               QDir(TestHome::root()).filePath(QStringLiteral("no-session-bus"));
    }

    static std::unique_ptr<QProcess>
    startQuorvalen(const QStringList& arguments, const QString& starter = QStringLiteral("forwarding"),
                   const QString& program = QStringLiteral(QUORVALEN_BINARY),
                   QProcessEnvironment changes = {},
                   QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        changes.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), noBusAddress());
        changes.insert(QStringLiteral("FORWARDING_TEST_STARTER"), starter);
        return XvfbSession::shared().start(program, arguments, changes, channels);
    }

    // A display nobody serves: a process that built its graphical application there would end at once.
    static QProcessEnvironment withoutDisplay()
    {
        QProcessEnvironment changes;
        changes.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4242"));
        changes.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return changes;
    }

    // Starts the program in `workingFolder` with arguments that are exactly the bytes given, as a desktop or
    // a shell hands them over (QProcess would pass them as UTF-8 text). A small script reads each one from a
    // file of its own.
    static std::unique_ptr<QProcess> startQuorvalenWithBytes(const QList<QByteArray>& arguments,
                                                             const QByteArray& workingFolder,
                                                             const QString& starter)
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("arguments"));
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            // A sentinel keeps trailing line breaks through the shell's command substitution.
            TestHome::writeFile(QDir(folder).filePath(name), bytes + 'x');
            return QStringLiteral("\"$(cat '%1/%2')\"").arg(folder, name);
        };
        QString script = QStringLiteral("#!/bin/sh\nd=%1; cd \"${d%x}\" || exit 9\nset --\n")
                             .arg(write(QStringLiteral("folder"), workingFolder));
        for (qsizetype i = 0; i < arguments.size(); ++i)
            script += QStringLiteral("a=%1; set -- \"$@\" \"${a%x}\"\n")
                          .arg(write(QStringLiteral("argument-%1").arg(i), arguments.at(i)));
        script += QStringLiteral("exec '%1' \"$@\"\n").arg(QStringLiteral(QUORVALEN_BINARY));
        const QString path = QDir(folder).filePath(QStringLiteral("start.sh"));
        TestHome::writeFile(path, script.toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A forward that asks nothing never reaches the window system: there is no display to reach.
        return startQuorvalen({}, starter, path, withoutDisplay());
    }

    // A file whose name holds the bytes given, which need not be UTF-8 (QFile takes names as UTF-8 text).
    static void writeRawFile(const QByteArray& path, const QByteArray& content)
    {
        std::ofstream file(path.toStdString(), std::ios::binary);
        file.write(content.constData(), content.size());
        if (!file)
            qFatal("Cannot write %s", path.constData());
    }

    // The names as paths in the row's folder.
    static QList<QByteArray> inFolder(const QList<QByteArray>& names)
    {
        QList<QByteArray> paths;
        for (const QByteArray& name : names)
            paths.append("{dir}/" + name);
        return paths;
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

    // A start with one file ends at once, and the running Quorvalen (started as "held") opens the file. The
    // start never reaches the window system: it has no display to reach.
    bool handsOverToTheRunningOne(const QString& starter) const
    {
        const QStringList paths = writeFiles({starter + QStringLiteral(".pdf")}, "%PDF-1.4\n");
        const qsizetype launches = FixtureApps::recordedLaunches(routedID).size();
        auto start = startQuorvalen(paths, starter, QStringLiteral(QUORVALEN_BINARY), withoutDisplay());
        return endsByItself(*start) &&
               FixtureApps::waitForLaunches(routedID, int(launches) + 1, launchTimeoutMs) &&
               FixtureApps::recordedLaunches(routedID).last() == paths &&
               !QFile::exists(QDir(startersFolder()).filePath(starter));
    }

    // The running Quorvalen (started as "held") with its main window, started when none runs. It runs the way
    // a desktop session starts it, with the usual limit of 1,024 open files.
    bool runsHeld()
    {
        if (m_interactive && m_interactive->state() == QProcess::Running)
            return m_window.has_value();
        m_interactive = startQuorvalen({QStringLiteral("-c"), QStringLiteral("ulimit -n 1024 && exec \"$0\""),
                                        QStringLiteral(QUORVALEN_BINARY)},
                                       QStringLiteral("held"), QStringLiteral("/bin/sh"));
        if (!m_interactive->waitForStarted(processTimeoutMs))
            return false;
        m_window = XvfbSession::shared().findWindow(QStringLiteral("^Quorvalen — "), windowTimeout);
        return m_window.has_value();
    }

    // The process ends by itself, normally and with status 0.
    static bool endsByItself(QProcess& process)
    {
        // waitForFinished() answers false for a process that has already ended.
        const bool ended =
            process.state() == QProcess::NotRunning || process.waitForFinished(processTimeoutMs);
        return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // The bytes of the user's list of defaults, or nothing when there is none.
    static std::optional<QByteArray> userListBytes()
    {
        QFile list(QDir(TestHome::configHome()).filePath(QStringLiteral("mimeapps.list")));
        if (!list.open(QIODevice::ReadOnly))
            return std::nullopt;
        return list.readAll();
    }

    // Router mode's change when a person gives the extension to the app: Quorvalen becomes the default of the
    // extension's type, and a route names the app.
    void routeThroughQuorvalen(const Target& target, const QString& appID) const
    {
        auto reading = m_env->readCache({target}, {}, {});
        const HandlerCache cache = QCoro::waitFor(std::move(reading));
        const auto resolved = cache.resolved.constFind(target.key());
        QVERIFY(resolved != cache.resolved.cend());
        AssociationEngine engine = m_env->engine();
        auto applying = engine.apply({*resolved}, app(appID), target.display());
        const QList<ApplyResult> results = QCoro::waitFor(std::move(applying));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().status, ApplyStatus::proxied());
    }

    // The targets' handlers cleared the way the model clears them: Quorvalen holds each type, with no route.
    void holdWithoutRoute(const QList<Target>& targets) const
    {
        auto reading = m_env->readCache(targets, {}, {});
        const HandlerCache cache = QCoro::waitFor(std::move(reading));
        QList<ResolvedTarget> resolved;
        for (const Target& target : targets)
            resolved.append(*cache.resolved.constFind(target.key()));
        AssociationEngine engine = m_env->engine();
        auto clearing = engine.clear(resolved, QStringLiteral("held"));
        const QList<ApplyResult> results = QCoro::waitFor(std::move(clearing));
        for (const ApplyResult& result : results)
            QCOMPARE(result.status, ApplyStatus::unhandled());
    }

    // An interactive Quorvalen (started as "interactive") and its main window, whose title says router mode
    // is on; none when it did not start or show.
    std::optional<QString> startInteractive(const QProcessEnvironment& changes = {})
    {
        m_interactive =
            startQuorvalen({}, QStringLiteral("interactive"), QStringLiteral(QUORVALEN_BINARY), changes);
        if (!m_interactive->waitForStarted(processTimeoutMs))
            return std::nullopt;
        return XvfbSession::shared().findWindow(QStringLiteral("^Quorvalen — "), windowTimeout);
    }

    // The Quorvalen processes of this test's home, stopped ones included: the program under test, with the
    // test's home.
    static QList<qint64> quorvalensOfThisHome()
    {
        const QString program = QFileInfo(QStringLiteral(QUORVALEN_BINARY)).canonicalFilePath();
        const QByteArray home = "HOME=" + QFile::encodeName(TestHome::home());
        QList<qint64> found;
        for (const QString& entry :
             QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            bool isProcess = false;
            const qint64 pid = entry.toLongLong(&isProcess);
            if (!isProcess ||
                QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != program)
                continue;
            QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(home))
                found.append(pid);
        }
        return found;
    }

    // Whether the running Quorvalen has written what its start writes: once its window is up it reads the
    // handlers and records the first ones it sees, with their seal, on a busy machine a while later.
    bool startWritten() const
    {
        const QString baselines = m_env->locations().baselinesFile();
        const QString seal =
            QDir(m_env->locations().integrityDirectory()).filePath(QFileInfo(baselines).fileName());
        return QTest::qWaitFor([&] { return QFile::exists(baselines) && QFile::exists(seal); },
                               int(std::chrono::milliseconds(windowTimeout).count()));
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
        FixtureApps::Entry first{firstID, QStringLiteral("First"), {QStringLiteral("text/plain")}};
        first.icon = firstID;
        FixtureApps::installThemeIcon(firstID, firstIcon);
        FixtureApps::install(first);
        FixtureApps::Entry second{secondID, QStringLiteral("Second"), {QStringLiteral("text/plain")}};
        second.icon = FixtureApps::writeIconFile(
            QDir(TestHome::root()).filePath(QStringLiteral("icon files/second app.png")), secondIcon);
        FixtureApps::install(second);
        FixtureApps::install({painterID, QStringLiteral("Painter"), {QStringLiteral("image/png")}});
        FixtureApps::install(
            {browserID,
             QStringLiteral("Browser"),
             {QStringLiteral("x-scheme-handler/http"), QStringLiteral("x-scheme-handler/https")}});
        FixtureApps::install({readerID, QStringLiteral("Reader"), {pdf}});
        TestHome::writeFile(
            QDir(FixtureApps::applicationsFolder()).filePath(consoleID + QStringLiteral(".desktop")),
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Console\nExec=%1 %2 %U\nTerminal=true\n")
                .arg(FixtureApps::recorderScript(), consoleID)
                .toUtf8());
        FixtureApps::install({alphaID, QStringLiteral("Alpha"), {csv}});
        FixtureApps::install({betaID, QStringLiteral("Beta"), {csv}});
        FixtureApps::install(
            {atlasID,
             QStringLiteral("Atlas"),
             {QStringLiteral("x-scheme-handler/http"), QStringLiteral("x-scheme-handler/https")}});
        FixtureApps::refreshDatabase();
        // PDF files open in the reader until a route sends them elsewhere.
        QCOMPARE(QProcess::execute(QStringLiteral("gio"),
                                   {QStringLiteral("mime"), pdf, readerID + QStringLiteral(".desktop")}),
                 0);
        // Comma-separated files and links open in the second of their apps by name, as the system's own list
        // of defaults says; the desktop still lists the first one first.
        TestHome::writeFile(
            QDir(FixtureApps::applicationsFolder()).filePath(QStringLiteral("mimeapps.list")),
            QStringLiteral("[Default Applications]\n%1=%2.desktop\nx-scheme-handler/https=%3.desktop\n"
                           "x-scheme-handler/http=%3.desktop\n")
                .arg(csv, betaID, browserID)
                .toUtf8());
        QCOMPARE(GioMime::query(csv).defaultDesktopFile, betaID + QStringLiteral(".desktop"));
        QCOMPARE(GioMime::query(csv).registered.first(), alphaID + QStringLiteral(".desktop"));
        QCOMPARE(GioMime::query(QStringLiteral("x-scheme-handler/https")).registered.first(),
                 atlasID + QStringLiteral(".desktop"));
        const ProxyApp proxy = OwnEntryFixture::install();
        const std::shared_ptr<UserDefaults> defaults = LinuxPlatform::standardDefaults();
        m_env = AssocEnvironment::live(proxy, Resources::path(QStringLiteral("groups.json")), defaults,
                                       LinuxPlatform::ports());
        QVERIFY2(!m_env->integrityKeyIsTemporary(), "the key is kept in the local data folder");

        // Router mode: routing PDF files to the app makes Quorvalen their default and stores the route.
        RouterSettings(defaults).setOn(true);
        routeThroughQuorvalen(Target::ext(QStringLiteral("pdf")), routedID);
        routeThroughQuorvalen(Target::ext(QStringLiteral("rtf")), consoleID);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(GioMime::query(pdf).defaultDesktopFile, QFileInfo(proxy.url.toLocalFile()).fileName());
        QCOMPARE(m_env->routes()->route(pdf)->targetBundleID, routedID);

        // Text files ask every time, between two apps, but open in the first at once in a folder whose name
        // begins with "for first"; Quorvalen holds them, and PNG images without a route.
        (void)m_env->chooserStore().save(ChooserSet({Chooser{Target::ext(QStringLiteral("txt")),
                                                             {Runner(app(firstID)), Runner(app(secondID))},
                                                             {{firstID, QStringLiteral("/for first-")}}}}));
        holdWithoutRoute({Target::ext(QStringLiteral("txt")), Target::ext(QStringLiteral("png"))});
    }

    // Each row: the files made in a fresh folder, the arguments the program gets there ("{dir}" stands for
    // the folder's path, "{dir-url}" for it in a URL), the app that must be started and the arguments it must
    // get.
    void argument_reachesItsAppByteForByte_data()
    {
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QList<QByteArray>>("expected");
        const auto routed = [&](const char* row, const QList<QByteArray>& names) {
            QTest::newRow(row) << names << inFolder(names) << routedID << inFolder(names);
        };
        routed("spaces", {"annual report 2026.pdf"});
        routed("quotes", {"the \"final\" 'one'.pdf"});
        routed("new line", {"first\nsecond.pdf"});
        routed("semicolon", {"a;b.pdf"});
        routed("command substitution", {"$(touch pwned) `touch pwned`.pdf"});
        routed("two at once", {"one; two.pdf", "x \"$(touch pwned)\"\n'y'.pdf"});
        routed("not UTF-8", {"caf\xe9 \xff.pdf"});
        QTest::newRow("file URL, not UTF-8")
            << QList<QByteArray>{"caf\xe9 x.pdf"} << QList<QByteArray>{"file://{dir-url}/caf%E9%20x.pdf"}
            << routedID << QList<QByteArray>{"{dir}/caf\xe9 x.pdf"};
        QTest::newRow("relative, begins with a dash")
            << QList<QByteArray>{"-draft.pdf"} << QList<QByteArray>{"-draft.pdf"} << routedID
            << QList<QByteArray>{"{dir}/-draft.pdf"};
        QTest::newRow("after --, an option's name is a file")
            << QList<QByteArray>{"--no-setup-warnings.pdf"}
            << QList<QByteArray>{"--", "--no-setup-warnings.pdf"} << routedID
            << QList<QByteArray>{"{dir}/--no-setup-warnings.pdf"};
        QTest::newRow("relative, begins with a colon")
            << QList<QByteArray>{":notes.pdf"} << QList<QByteArray>{":notes.pdf"} << routedID
            << QList<QByteArray>{"{dir}/:notes.pdf"};
        QTest::newRow("link with a raw space")
            << QList<QByteArray>() << QList<QByteArray>{"https://example.org/annual report.pdf"} << browserID
            << QList<QByteArray>{"https://example.org/annual%20report.pdf"};
    }

    // Each file arrives as one argument, exactly the bytes it is named with; nothing in a name runs; the
    // process ends by itself and leaves Quorvalen's data folders as they were.
    void argument_reachesItsAppByteForByte()
    {
        QFETCH(QList<QByteArray>, names);
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QString, app);
        QFETCH(QList<QByteArray>, expected);
        const QByteArray folder = QFile::encodeName(TestHome::makeFolder(QStringLiteral("opened")));
        const auto placed = [&](QList<QByteArray> list) {
            for (QByteArray& item : list)
                item.replace("{dir-url}", folder.toPercentEncoding("/")).replace("{dir}", folder);
            return list;
        };
        for (const QByteArray& path : placed(inFolder(names)))
            writeRawFile(path, "%PDF-1.4\n");
        const QStringList before = dataFiles();
        const qsizetype launches = FixtureApps::recordedLaunchBytes(app).size();

        const QString starter = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto forwarding = startQuorvalenWithBytes(placed(arguments), folder, starter);
        QVERIFY2(endsByItself(*forwarding), "the forwarding process did not end by itself");
        QVERIFY(FixtureApps::waitForLaunches(app, int(launches) + 1, launchTimeoutMs));
        QCOMPARE(FixtureApps::recordedLaunchBytes(app).last(), placed(expected));
        if (app == routedID)
            QVERIFY(QFile::exists(QDir(startersFolder()).filePath(starter)));

        QVERIFY(!QFile::exists(QFile::decodeName(folder + "/pwned")));
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
        QVERIFY(!QFile::exists(QDir(TestHome::home()).filePath(QStringLiteral("pwned"))));
        QCOMPARE(dataFiles(), before);
        QVERIFY(!QFile::exists(m_env->locations().baselinesFile()));
    }

    // A file or a link of a type Quorvalen does not hold opens in the desktop's default for it (the second of
    // its apps by name), once, with no question: forwarded at once, or by the running Quorvalen it is handed
    // to. Nothing is written: not the lists of defaults, not Quorvalen's data folders.
    void outsideType_opensInTheDesktopsDefault_writesNothing_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("other");
        QTest::newRow("file, forwarded at once")
            << false << QStringLiteral("report.csv") << betaID << alphaID;
        QTest::newRow("link, forwarded at once")
            << false << QStringLiteral("https://example.org/page") << browserID << atlasID;
        QTest::newRow("file, handed to a running Quorvalen")
            << true << QStringLiteral("report.csv") << betaID << alphaID;
        QTest::newRow("link, handed to a running Quorvalen")
            << true << QStringLiteral("https://example.org/page") << browserID << atlasID;
    }
    void outsideType_opensInTheDesktopsDefault_writesNothing()
    {
        QFETCH(bool, running);
        QFETCH(QString, item);
        QFETCH(QString, app);
        QFETCH(QString, other);
        if (running) {
            QVERIFY2(startInteractive(), "the main window did not appear");
            QVERIFY2(startWritten(), "the running Quorvalen did not record the handlers it found");
        }
        const QString argument =
            item.contains(u':') ? item : writeFiles({item}, "name,size\nreport,1\n").first();
        const std::optional<QByteArray> listBefore = userListBytes();
        const QStringList before = dataFiles();
        const qsizetype launches = FixtureApps::recordedLaunches(app).size();
        const qsizetype otherLaunches = FixtureApps::recordedLaunches(other).size();

        auto forwarding = startQuorvalen({argument}, QStringLiteral("outside"),
                                         QStringLiteral(QUORVALEN_BINARY), withoutDisplay());
        QVERIFY2(endsByItself(*forwarding), "the start did not end by itself");
        QVERIFY(FixtureApps::waitForLaunches(app, int(launches) + 1, launchTimeoutMs));
        QCOMPARE(FixtureApps::recordedLaunches(app).last(), QStringList{argument});
        // A second opening, or one in the other app, would be under way by now.
        QTest::qWait(1000);
        QCOMPARE(FixtureApps::recordedLaunches(app).size(), launches + 1);
        QCOMPARE(FixtureApps::recordedLaunches(other).size(), otherLaunches);
        QCOMPARE(userListBytes(), listBefore);
        QCOMPARE(dataFiles(), before);
        QVERIFY(!m_env->routes()->route(csv));

        if (running) {
            QVERIFY(XvfbSession::shared().visibleWindows(QStringLiteral("^Quorvalen$")).isEmpty());
            QCOMPARE(m_interactive->state(), QProcess::Running);
            m_interactive->terminate();
            QVERIFY(m_interactive->waitForFinished(processTimeoutMs));
        }
    }

    // A type with no line of its own goes where the desktop sends the types it inherits from: a Canon raw
    // photo, after raw photos in general, which nothing opens, follows TIFF images, which Quorvalen holds
    // once they are given to the painter. Quorvalen opens the photo where TIFF images are routed, once, with
    // no question, and writes nothing.
    void typeWithoutALineOfItsOwn_opensWhereItsParentIsRouted_writesNothing()
    {
        const QString raw = QStringLiteral("image/x-canon-cr2");
        routeThroughQuorvalen(Target::ext(QStringLiteral("tif")), painterID);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(GioMime::query(raw).defaultDesktopFile,
                 QFileInfo(m_env->proxy().url.toLocalFile()).fileName());
        QVERIFY(!m_env->routes()->route(raw));
        const QStringList paths = writeFiles({QStringLiteral("photo 1.cr2")}, QByteArray("II*\0", 4));
        const std::optional<QByteArray> listBefore = userListBytes();
        const QStringList before = dataFiles();
        const int launches = launchCount();
        const qsizetype painted = FixtureApps::recordedLaunches(painterID).size();

        auto forwarding = startQuorvalen(paths, QStringLiteral("inherited"), QStringLiteral(QUORVALEN_BINARY),
                                         withoutDisplay());
        QVERIFY2(endsByItself(*forwarding), "the start did not open the photo by itself");
        QVERIFY(FixtureApps::waitForLaunches(painterID, int(painted) + 1, launchTimeoutMs));
        QCOMPARE(FixtureApps::recordedLaunches(painterID).last(), paths);
        // A second opening, or one in another app, would be under way by now.
        QTest::qWait(1000);
        QCOMPARE(launchCount(), launches + 1);
        QCOMPARE(userListBytes(), listBefore);
        QCOMPARE(dataFiles(), before);
    }

    // Once plain text goes to an app through Quorvalen, a log file, which has no line of its own, opens in
    // that app with no question. A comma-separated file that was cleared (Quorvalen is its default by a line
    // of its own, and it has no route) is not sent after plain text: the recovery alert asks, and Escape
    // opens nothing. Both changes are undone afterwards, newest first, as the model undoes changes.
    void clearedType_asks_typeWithoutALine_opensWhereItsParentIsRouted()
    {
        const qsizetype changes = m_env->snapshots()->snapshots().size();
        const auto undo = qScopeGuard([&] {
            AssociationEngine engine = m_env->engine();
            for (QList<HandlerSnapshot> made = m_env->snapshots()->snapshots(); made.size() > changes;
                 made = m_env->snapshots()->snapshots()) {
                auto reverting = engine.revert(made.first());
                (void)QCoro::waitFor(std::move(reverting));
                m_env->snapshots()->deleteSnapshot(made.first());
            }
        });
        routeThroughQuorvalen(Target::ext(QStringLiteral("txt")), routedID);
        if (QTest::currentTestFailed())
            return;
        holdWithoutRoute({Target::ext(QStringLiteral("csv"))});
        if (QTest::currentTestFailed())
            return;
        const QString self = QFileInfo(m_env->proxy().url.toLocalFile()).fileName();
        QCOMPARE(GioMime::query(csv).defaultDesktopFile, self);
        QCOMPARE(GioMime::query(QStringLiteral("text/x-log")).defaultDesktopFile, self);
        QVERIFY(!m_env->routes()->route(csv));

        const QStringList logs = writeFiles({QStringLiteral("build 1.log")}, "done\n");
        const qsizetype routed = FixtureApps::recordedLaunches(routedID).size();
        auto following = startQuorvalen(logs, QStringLiteral("follows"), QStringLiteral(QUORVALEN_BINARY),
                                        withoutDisplay());
        QVERIFY2(endsByItself(*following), "the start did not open the log file by itself");
        QVERIFY(FixtureApps::waitForLaunches(routedID, int(routed) + 1, launchTimeoutMs));
        QCOMPARE(FixtureApps::recordedLaunches(routedID).last(), logs);

        const QStringList tables = writeFiles({QStringLiteral("cleared.csv")}, "name,size\nreport,1\n");
        const int launches = launchCount();
        auto asking = startQuorvalen(tables, QStringLiteral("cleared"));
        XvfbSession& session = XvfbSession::shared();
        const auto alert = session.findWindow(QStringLiteral("^Quorvalen$"), windowTimeout);
        QVERIFY2(alert, "the recovery alert did not appear");
        QVERIFY(session.activate(*alert));
        QVERIFY(session.sendKeys(QStringLiteral("Escape")));
        QVERIFY2(endsByItself(*asking), "the process did not end after Escape");
        // A launch would have been started before the process ended; give its recorder a moment to write.
        QTest::qWait(1000);
        QCOMPARE(launchCount(), launches);
        QCOMPARE(GioMime::query(csv).defaultDesktopFile, self);
    }

    // What is not opened is told as such in an alert, and the start ends with status 1, as the desktop's own
    // openers do: a file that does not exist (although its type is routed), a link of a scheme no app opens,
    // a file whose app cannot be started. Handed to a running Quorvalen, the alert is that one's, and the
    // start that handed it over ends with status 1 all the same. Nothing is opened or written.
    void whatNothingOpens_isTold_nothingOpens_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("item");
        const QString missing =
            QDir(TestHome::makeFolder(QStringLiteral("missing"))).filePath(QStringLiteral("never made.pdf"));
        const QString unstartable =
            writeFiles({QStringLiteral("letter.rtf")}, QByteArray("{\\rtf1 x}\n")).first();
        QTest::newRow("a file that does not exist") << false << missing;
        QTest::newRow("a link of a scheme no app opens") << false << QStringLiteral("foo://x");
        QTest::newRow("a file whose app cannot be started") << false << unstartable;
        QTest::newRow("a file that does not exist, handed over") << true << missing;
        QTest::newRow("a link of a scheme no app opens, handed over") << true << QStringLiteral("foo://x");
        QTest::newRow("a file whose app cannot be started, handed over") << true << unstartable;
    }
    void whatNothingOpens_isTold_nothingOpens()
    {
        QFETCH(bool, running);
        QFETCH(QString, item);
        // No terminal can be found on the PATH a forward is given, nor on the running Quorvalen's.
        QProcessEnvironment noTerminal;
        noTerminal.insert(QStringLiteral("PATH"), TestHome::makeFolder(QStringLiteral("no-programs")));
        if (running) {
            QVERIFY2(startInteractive(noTerminal), "the main window did not appear");
            QVERIFY2(startWritten(), "the running Quorvalen did not record the handlers it found");
        }
        const QStringList before = dataFiles();
        const std::optional<QByteArray> listBefore = userListBytes();
        const int launches = launchCount();

        // A start that hands over never reaches the window system: it has no display to reach.
        auto forwarding = running ? startQuorvalen({item}, QStringLiteral("handing over"),
                                                   QStringLiteral(QUORVALEN_BINARY), withoutDisplay())
                                  : startQuorvalen({item}, QStringLiteral("forwarding"),
                                                   QStringLiteral(QUORVALEN_BINARY), noTerminal);
        if (running) {
            QVERIFY2(forwarding->waitForFinished(processTimeoutMs), "the start did not end");
            QCOMPARE(forwarding->exitStatus(), QProcess::NormalExit);
            QCOMPARE(forwarding->exitCode(), 1);
        }
        XvfbSession& session = XvfbSession::shared();
        const auto alert = session.findWindow(QStringLiteral("^Quorvalen$"), windowTimeout);
        QVERIFY2(alert, "no alert told what was not opened");
        QVERIFY(session.activate(*alert));
        QVERIFY(session.sendKeys(QStringLiteral("Return")));
        if (!running) {
            QVERIFY2(forwarding->waitForFinished(processTimeoutMs),
                     "the process did not end after the alert");
            QCOMPARE(forwarding->exitStatus(), QProcess::NormalExit);
            QCOMPARE(forwarding->exitCode(), 1);
        }
        QTest::qWait(1000);
        QCOMPARE(launchCount(), launches);
        if (running) {
            QCOMPARE(m_interactive->state(), QProcess::Running);
            m_interactive->terminate();
            QVERIFY(m_interactive->waitForFinished(processTimeoutMs));
            return;
        }
        QCOMPARE(dataFiles(), before);
        QCOMPARE(userListBytes(), listBefore);
    }

    // A text file asks: the panel appears with each app's own icon (from the hicolor theme, on a desktop
    // that names no icon theme, and from the file its entry names), and Ctrl+2 opens the file with the second
    // app only.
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
        const auto showsIcon = [&](const QColor& colour) {
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(panel->toULongLong()).toImage();
            return FixtureApps::pixelsOf(shot, colour) >= 100;
        };
        QVERIFY2(QTest::qWaitFor([&] { return showsIcon(firstIcon) && showsIcon(secondIcon); }, 20000),
                 "the panel does not show the apps' own icons");
        QVERIFY(session.activate(*panel));
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+2")));

        QVERIFY(FixtureApps::waitForLaunches(secondID, 1, launchTimeoutMs));
        QCOMPARE(FixtureApps::recordedLaunches(secondID), QList<QStringList>{paths});
        QVERIFY2(endsByItself(*forwarding), "the process did not end after the answer");
        QCOMPARE(FixtureApps::recordedLaunches(firstID).size(), 0);
        QCOMPARE(launchCount(), launches + 1);
        QCOMPARE(dataFiles(), before);
    }

    // A batch with a routed file and a file that asks: the routed one is opened at once, before the panel
    // has been answered, and the answer opens the other.
    void mixedBatch_routedOpensAtOnce_theOtherAsks()
    {
        const QStringList paths =
            writeFiles({QStringLiteral("routed.pdf"), QStringLiteral("asks.txt")}, "x\n");
        const qsizetype routedLaunches = FixtureApps::recordedLaunches(routedID).size();
        const qsizetype firstLaunches = FixtureApps::recordedLaunches(firstID).size();

        auto forwarding = startQuorvalen(paths);
        QVERIFY(FixtureApps::waitForLaunches(routedID, int(routedLaunches) + 1, launchTimeoutMs));
        QCOMPARE(FixtureApps::recordedLaunches(routedID).last(), QStringList{paths.first()});
        XvfbSession& session = XvfbSession::shared();
        const auto panel = session.findWindow(QStringLiteral("^Quorvalen$"), windowTimeout);
        QVERIFY2(panel, "the chooser panel did not appear");
        QVERIFY(session.activate(*panel));
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+1")));
        QVERIFY(FixtureApps::waitForLaunches(firstID, int(firstLaunches) + 1, launchTimeoutMs));
        QCOMPARE(FixtureApps::recordedLaunches(firstID).last(), QStringList{paths.last()});
        QVERIFY2(endsByItself(*forwarding), "the process did not end after the answer");
        QCOMPARE(FixtureApps::recordedLaunches(routedID).size(), routedLaunches + 1);
    }

    // A log file has no line of its own: the desktop gives it the default of plain text, which Quorvalen
    // holds for the text files' chooser. So it asks as a text file does: the panel offers the chooser's apps
    // and Ctrl+2 opens it in the second, or, in a folder the first app's path rule names, it opens in the
    // first at once. Once, and nothing is written.
    void typeWithoutALineOfItsOwn_asksAsItsParentsChooser_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("app");
        QTest::newRow("asks; Ctrl+2 opens it in the second app") << QStringLiteral("opened") << secondID;
        QTest::newRow("the path rule opens it in the first app") << QStringLiteral("for first") << firstID;
    }
    void typeWithoutALineOfItsOwn_asksAsItsParentsChooser()
    {
        QFETCH(QString, folder);
        QFETCH(QString, app);
        const QString self = QFileInfo(m_env->proxy().url.toLocalFile()).fileName();
        const QString log = QStringLiteral("text/x-log");
        QCOMPARE(GioMime::query(QStringLiteral("text/plain")).defaultDesktopFile, self);
        QCOMPARE(GioMime::query(log).defaultDesktopFile, self);
        QVERIFY(!m_env->routes()->route(log));
        const QString path = QDir(TestHome::makeFolder(folder)).filePath(QStringLiteral("build 1.log"));
        TestHome::writeFile(path, "done\n");
        const std::optional<QByteArray> listBefore = userListBytes();
        const QStringList before = dataFiles();
        const int launches = launchCount();
        const qsizetype opened = FixtureApps::recordedLaunches(app).size();

        auto forwarding = startQuorvalen({path}, QStringLiteral("follows asking"));
        if (app == secondID) {
            XvfbSession& session = XvfbSession::shared();
            const auto panel = session.findWindow(QStringLiteral("^Quorvalen$"), windowTimeout);
            QVERIFY2(panel, "the chooser panel did not appear");
            QVERIFY(session.activate(*panel));
            QVERIFY(session.sendKeys(QStringLiteral("ctrl+2")));
        }
        QVERIFY(FixtureApps::waitForLaunches(app, int(opened) + 1, launchTimeoutMs));
        QCOMPARE(FixtureApps::recordedLaunches(app).last(), QStringList{path});
        QVERIFY2(endsByItself(*forwarding), "the process did not end by itself");
        QCOMPARE(launchCount(), launches + 1);
        QCOMPARE(userListBytes(), listBefore);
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

    // The recovery's "Open in …" (its default button) hands the type back to that app and opens the file
    // there. The hand-back is recorded first, as the newest change, and undoing it, as the model undoes the
    // newest change, gives the type back to Quorvalen: what the desktop's tools say and the list's bytes are
    // as before.
    void recoveryOpenIn_isRecorded_undoPutsTheTypeBack()
    {
        const QString png = QStringLiteral("image/png");
        const QString defaultBefore = GioMime::query(png).defaultDesktopFile;
        QCOMPARE(defaultBefore, QFileInfo(m_env->proxy().url.toLocalFile()).fileName());
        const std::optional<QByteArray> listBefore = userListBytes();
        const qsizetype changes = m_env->snapshots()->snapshots().size();
        const QStringList paths =
            writeFiles({QStringLiteral("handed back.png")}, QByteArray("\x89PNG\r\n\x1a\n", 8));
        const qsizetype launches = FixtureApps::recordedLaunches(painterID).size();

        auto forwarding = startQuorvalen(paths);
        XvfbSession& session = XvfbSession::shared();
        const auto alert = session.findWindow(QStringLiteral("^Quorvalen$"), windowTimeout);
        QVERIFY2(alert, "the recovery alert did not appear");
        QVERIFY(session.activate(*alert));
        QVERIFY(session.sendKeys(QStringLiteral("Return")));
        QVERIFY2(endsByItself(*forwarding), "the process did not end after the answer");
        QVERIFY(FixtureApps::waitForLaunches(painterID, int(launches) + 1, launchTimeoutMs));
        QCOMPARE(FixtureApps::recordedLaunches(painterID).last(), paths);
        QCOMPARE(GioMime::query(png).defaultDesktopFile, painterID + QStringLiteral(".desktop"));

        const QList<HandlerSnapshot> recorded = m_env->snapshots()->snapshots();
        QCOMPARE(recorded.size(), changes + 1);
        QCOMPARE(recorded.first().entries.size(), 1);
        QCOMPARE(recorded.first().entries.first().association, Association::contentType(png));
        QCOMPARE(recorded.first().entries.first().previousBundleID, std::optional(m_env->proxy().bundleID));

        AssociationEngine engine = m_env->engine();
        auto reverting = engine.revert(recorded.first());
        const QList<ApplyResult> results = QCoro::waitFor(std::move(reverting));
        m_env->snapshots()->deleteSnapshot(recorded.first());
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().status, ApplyStatus::native());
        QCOMPARE(GioMime::query(png).defaultDesktopFile, defaultBefore);
        QCOMPARE(userListBytes(), listBefore);
    }

    // While an interactive Quorvalen runs, a second start with a file hands it over and ends at once; the
    // running one forwards it.
    void runningQuorvalen_forwardsWhatIsHandedOver()
    {
        XvfbSession& session = XvfbSession::shared();
        const auto window = startInteractive();
        QVERIFY2(window, "the main window did not appear");

        // Byte for byte through the hand-over too: a name that is not UTF-8, and one that begins with a
        // colon.
        const QByteArray folder = QFile::encodeName(TestHome::makeFolder(QStringLiteral("handed")));
        const QList<QByteArray> paths{folder + "/handed \"over\"; $(x)\n.pdf", folder + "/caf\xe9.pdf",
                                      folder + "/:notes.pdf"};
        for (const QByteArray& path : paths)
            writeRawFile(path, "%PDF-1.4\n");
        const qsizetype launches = FixtureApps::recordedLaunchBytes(routedID).size();
        auto second = startQuorvalenWithBytes({paths.at(0), paths.at(1), ":notes.pdf"}, folder,
                                              QStringLiteral("second"));
        QVERIFY2(endsByItself(*second), "the second start did not hand over and end");
        QVERIFY(FixtureApps::waitForLaunches(routedID, int(launches) + 1, launchTimeoutMs));
        QCOMPARE(FixtureApps::recordedLaunchBytes(routedID).last(), paths);
        // The running Quorvalen started the app, not the second start.
        QVERIFY(QFile::exists(QDir(startersFolder()).filePath(QStringLiteral("interactive"))));
        QVERIFY(!QFile::exists(QDir(startersFolder()).filePath(QStringLiteral("second"))));
        QCOMPARE(m_interactive->state(), QProcess::Running);

        QVERIFY(session.activate(*window));
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+q")));
        QVERIFY2(endsByItself(*m_interactive), "the interactive process did not quit");
    }

    // A file no route covers, handed over while a chooser's panel waits: its recovery alert stands over the
    // panel (which floats over every other window), so the box the keys go to is the one on the screen.
    // Escape answers the alert; the panel keeps its question until it is answered itself.
    void recoveryAlertWhileAPanelWaits_standsOverThePanel()
    {
        XvfbSession& session = XvfbSession::shared();
        const auto window = startInteractive();
        QVERIFY2(window, "the main window did not appear");

        auto asking =
            startQuorvalen(writeFiles({QStringLiteral("waits.txt")}, "x\n"), QStringLiteral("asks"));
        QVERIFY2(endsByItself(*asking), "the start with a chooser file did not hand over and end");
        const auto panel = session.findWindow(QStringLiteral("^Quorvalen$"), windowTimeout);
        QVERIFY2(panel, "the chooser panel did not appear");

        auto unrouted =
            startQuorvalen(writeFiles({QStringLiteral("lost.png")}, QByteArray("\x89PNG\r\n\x1a\n", 8)),
                           QStringLiteral("lost"));
        QVERIFY2(endsByItself(*unrouted), "the start with an unrouted file did not hand over and end");
        std::optional<QString> alert;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         for (const QString& id : session.visibleWindows(QStringLiteral("^Quorvalen$")))
                             if (id != *panel)
                                 alert = id;
                         return alert.has_value();
                     },
                     int(std::chrono::milliseconds(windowTimeout).count())),
                 "the recovery alert did not appear");
        QTRY_VERIFY(session.stackingOrder().contains(*alert));
        const QStringList stack = session.stackingOrder();
        QVERIFY2(stack.indexOf(*alert) > stack.indexOf(*panel),
                 qPrintable(QStringLiteral("the alert is under the panel: %1").arg(stack.join(u' '))));

        const int launches = launchCount();
        QVERIFY(session.activate(*alert));
        QVERIFY(session.sendKeys(QStringLiteral("Escape")));
        QTRY_VERIFY(!session.visibleWindows(QStringLiteral("^Quorvalen$")).contains(*alert));
        QVERIFY(session.visibleWindows(QStringLiteral("^Quorvalen$")).contains(*panel));
        QVERIFY(session.activate(*panel));
        QVERIFY(session.sendKeys(QStringLiteral("Escape")));
        QTRY_VERIFY(!session.visibleWindows(QStringLiteral("^Quorvalen$")).contains(*panel));
        QCOMPARE(launchCount(), launches);

        QVERIFY(session.activate(*window));
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+q")));
        QVERIFY2(endsByItself(*m_interactive), "the interactive process did not quit");
    }

    // One Quorvalen, whatever the load. It runs the way a desktop session starts it, with the usual limit of
    // 1,024 open files, and is stopped (as Ctrl+Z in its terminal, or a frozen process) while a second start
    // is given a file. Stopped for a moment, it still gets the file. Stopped past the start's patience, the
    // start opens the file itself and ends by itself, with status 0, while the running one is still stopped;
    // when that one goes on, just after the start gave up or long after, it does not open the file again.
    // Either way exactly one process opens the file, and the running one keeps its socket.
    void stoppedInstance_fileOpensExactlyOnce_data()
    {
        QTest::addColumn<int>("stoppedFor");
        QTest::addColumn<int>("goesOnAfter");
        QTest::addColumn<QString>("opener");
        QTest::newRow("stopped for a moment") << 1000 << 0 << QStringLiteral("held");
        // 0: until the start has opened the file itself, then for `goesOnAfter` more.
        QTest::newRow("goes on just after the start gave up") << 0 << 0 << QStringLiteral("gave-up");
        QTest::newRow("goes on long after") << 0 << 3000 << QStringLiteral("gave-up-long");
    }
    void stoppedInstance_fileOpensExactlyOnce()
    {
        QFETCH(int, stoppedFor);
        QFETCH(int, goesOnAfter);
        QFETCH(QString, opener);
        QVERIFY2(runsHeld(), "the main window did not appear");
        QDir(startersFolder()).removeRecursively();
        QDir().mkpath(startersFolder());
        const QStringList paths = writeFiles({opener + QStringLiteral(".pdf")}, "%PDF-1.4\n");
        const qsizetype launches = FixtureApps::recordedLaunches(routedID).size();
        const auto pid = pid_t(m_interactive->processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        auto goOn = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
        QElapsedTimer stopped;
        stopped.start();
        auto second = startQuorvalen(paths, opener);
        if (stoppedFor > 0) {
            QTest::qWait(stoppedFor);
        } else {
            // The start's patience, then the rest of a start on a loaded machine: a start that waits for the
            // stopped one for ever fails here.
            const auto patience = InstanceElection::defaultPatience;
            QVERIFY2(FixtureApps::waitForLaunches(routedID, int(launches) + 1,
                                                  int(patience.count()) + launchTimeoutMs),
                     "the start did not open the file itself while the running Quorvalen was stopped");
            QVERIFY2(stopped.elapsed() >= patience.count(),
                     qPrintable(QStringLiteral("the start gave up after %1 ms").arg(stopped.elapsed())));
            QVERIFY2(second->waitForFinished(processTimeoutMs),
                     "the start did not end while the running Quorvalen was stopped");
            QTest::qWait(goesOnAfter);
        }
        goOn.dismiss();
        QCOMPARE(::kill(pid, SIGCONT), 0);
        QVERIFY2(endsByItself(*second),
                 qPrintable(QStringLiteral("the second start did not end with status 0 (%1, %2): ")
                                .arg(int(second->exitStatus()))
                                .arg(second->exitCode()) +
                            QString::fromUtf8(second->readAllStandardError())));
        QVERIFY(FixtureApps::waitForLaunches(routedID, int(launches) + 1, launchTimeoutMs));
        // A second opening would be under way by now.
        QTest::qWait(3000);
        QCOMPARE(FixtureApps::recordedLaunches(routedID).size(), launches + 1);
        QCOMPARE(FixtureApps::recordedLaunches(routedID).last(), paths);
        QCOMPARE(QDir(startersFolder()).entryList(QDir::Files), QStringList{opener});
        QCOMPARE(m_interactive->state(), QProcess::Running);
        QVERIFY(handsOverToTheRunningOne(opener + QStringLiteral("-then")));
    }

    // A plain start (no files) while the running Quorvalen is stopped becomes no second Quorvalen. Past the
    // patience it says that the running one does not answer, on standard error where no display is reached
    // and in an alert where one is, and ends with status 1, without a window of its own. When the running one
    // goes on, it is the only one, with its one window and its socket.
    void stoppedInstance_plainStartSaysItDoesNotAnswer_endsWithStatus1()
    {
        QVERIFY2(runsHeld(), "the main window did not appear");
        XvfbSession& session = XvfbSession::shared();
        const auto patience = InstanceElection::defaultPatience;
        const auto pid = pid_t(m_interactive->processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        auto goOn = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
        QElapsedTimer stopped;
        stopped.start();
        // Both at once: each waits the patience out on its own.
        auto withoutOne =
            startQuorvalen({}, QStringLiteral("plain, no display"), QStringLiteral(QUORVALEN_BINARY),
                           withoutDisplay(), QProcess::SeparateChannels);
        auto onTheDisplay = startQuorvalen({}, QStringLiteral("plain, on the display"));
        const auto endsWithStatus1 = [&](QProcess& start) {
            return start.waitForFinished(int(patience.count()) + processTimeoutMs) &&
                   start.exitStatus() == QProcess::NormalExit && start.exitCode() == 1;
        };

        const bool ended = endsWithStatus1(*withoutOne);
        const QString said = QString::fromUtf8(withoutOne->readAllStandardError());
        QVERIFY2(ended,
                 qPrintable(QStringLiteral("the start without a display did not end with status 1 (%1, %2): ")
                                .arg(int(withoutOne->exitStatus()))
                                .arg(withoutOne->exitCode()) +
                            said));
        QVERIFY2(stopped.elapsed() >= patience.count(),
                 qPrintable(QStringLiteral("the start gave up after %1 ms").arg(stopped.elapsed())));
        QCOMPARE(said, QStringLiteral("quorvalen: ") + AppCopy::Message::runningDoesNotAnswer() + u'\n');

        const auto alert = session.findWindow(QStringLiteral("^Quorvalen$"), windowTimeout);
        QVERIFY2(alert, "no alert said that the running Quorvalen does not answer");
        QCOMPARE(session.visibleWindows(QStringLiteral("^Quorvalen — ")), QStringList{*m_window});
        QVERIFY(session.activate(*alert));
        QVERIFY(session.sendKeys(QStringLiteral("Return")));
        QVERIFY2(endsWithStatus1(*onTheDisplay),
                 "the start on the display did not end with status 1 after its alert");

        goOn.dismiss();
        QCOMPARE(::kill(pid, SIGCONT), 0);
        QCOMPARE(m_interactive->state(), QProcess::Running);
        QVERIFY(handsOverToTheRunningOne(QStringLiteral("after-plain-starts")));
        QCOMPARE(session.visibleWindows(QStringLiteral("^Quorvalen — ")), QStringList{*m_window});
    }

    // A start with a file that asks, while the running Quorvalen is stopped, puts the question itself past
    // the patience, and never becomes a second interactive Quorvalen: the panel's settings button, which
    // would show the type in the main window, says in an alert that the running one does not answer. The
    // start ends by itself once the alert is read, with the file unopened as the button always leaves it, and
    // writes nothing. When the running one goes on, it is the only Quorvalen, with its one window and its
    // socket.
    void stoppedInstance_askingStartsSettingsButton_opensNoSecondWindow()
    {
        QVERIFY2(runsHeld(), "the main window did not appear");
        XvfbSession& session = XvfbSession::shared();
        const QStringList paths = writeFiles({QStringLiteral("asks while stopped.txt")}, "x\n");
        const QStringList before = dataFiles();
        const std::optional<QByteArray> listBefore = userListBytes();
        const int launches = launchCount();
        const auto pid = pid_t(m_interactive->processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        auto goOn = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
        auto asking = startQuorvalen(paths, QStringLiteral("asks while stopped"));
        const auto panel = session.findWindow(QStringLiteral("^Quorvalen$"),
                                              InstanceElection::defaultPatience + windowTimeout);
        QVERIFY2(panel, "the chooser panel did not appear");
        const auto frame = session.geometry(*panel);
        QVERIFY(frame);
        // The settings button is the last of the footer, in the panel's bottom right corner.
        QVERIFY(session.click(*panel, QPoint(frame->width() - 26, frame->height() - 20)));

        // The button ends the question at once; then comes an alert, or a main window.
        std::optional<QString> alert;
        QStringList mainWindows;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         mainWindows = session.visibleWindows(QStringLiteral("^Quorvalen — "));
                         for (const QString& id : session.visibleWindows(QStringLiteral("^Quorvalen$")))
                             if (id != *panel)
                                 alert = id;
                         return alert.has_value() || mainWindows.size() > 1;
                     },
                     int(std::chrono::milliseconds(windowTimeout).count())),
                 "the settings button showed nothing");
        QCOMPARE(mainWindows, QStringList{*m_window});
        QVERIFY(!session.visibleWindows(QStringLiteral("^Quorvalen$")).contains(*panel));
        QVERIFY(session.activate(*alert));
        QVERIFY(session.sendKeys(QStringLiteral("Return")));
        QVERIFY2(endsByItself(*asking), "the start did not end by itself after the alert");
        QCOMPARE(session.visibleWindows(QStringLiteral("^Quorvalen — ")), QStringList{*m_window});
        QCOMPARE(launchCount(), launches);
        QCOMPARE(dataFiles(), before);
        QCOMPARE(userListBytes(), listBefore);

        goOn.dismiss();
        QCOMPARE(::kill(pid, SIGCONT), 0);
        QCOMPARE(quorvalensOfThisHome(), QList<qint64>{m_interactive->processId()});
        QVERIFY(handsOverToTheRunningOne(QStringLiteral("after-asking-start")));
        QCOMPARE(session.visibleWindows(QStringLiteral("^Quorvalen — ")), QStringList{*m_window});
    }

    // A batch over one frame's limit (5,000 long names) reaches the running Quorvalen whole, in one launch;
    // a normal start after it still hands over.
    void oversizedBatch_thenNormalStart_handsOver()
    {
        QVERIFY(m_window);
        const QString folder = TestHome::makeFolder(QStringLiteral("many"));
        QStringList paths;
        for (int i = 0; i < 5000; ++i) {
            paths.append(QDir(folder).filePath(QStringLiteral("%1 %2.pdf").arg(QString(150, u'n')).arg(i)));
            TestHome::writeFile(paths.last(), "%PDF-1.4\n");
        }
        const qsizetype launches = FixtureApps::recordedLaunches(routedID).size();
        auto many = startQuorvalen(paths, QStringLiteral("oversized"));
        QVERIFY2(endsByItself(*many), "the start with many files did not hand over and end");
        QVERIFY(FixtureApps::waitForLaunches(routedID, int(launches) + 1, launchTimeoutMs));
        QCOMPARE(FixtureApps::recordedLaunches(routedID).last(), paths);
        QVERIFY(!QFile::exists(QDir(startersFolder()).filePath(QStringLiteral("oversized"))));
        QVERIFY(handsOverToTheRunningOne(QStringLiteral("after-oversized")));
    }

    // 1,100 connections that never send anything: the running Quorvalen keeps its socket, and a normal start
    // hands over while they are all still open.
    void connectionFlood_thenNormalStart_handsOver()
    {
        QVERIFY(m_window);
        rlimit limit{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        constexpr rlim_t needed = 2048;
        if (limit.rlim_cur < needed) {
            if (limit.rlim_max < needed)
                QSKIP("this process may not open enough files for the flood");
            limit.rlim_cur = needed;
            QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        }
        const QByteArray socketPath = QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR") +
                                                        QStringLiteral("/org.quorvalen.Quorvalen"));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(std::size_t(socketPath.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
        QList<int> flood;
        QDeadlineTimer deadline(std::chrono::seconds(60));
        while (flood.size() < 1100 && !deadline.hasExpired()) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            QVERIFY(fd >= 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
                flood.append(fd);
            } else {
                // The queue is full, or nobody listens any more: try again in a moment.
                ::close(fd);
                QThread::msleep(5);
            }
        }
        const bool handedOver = handsOverToTheRunningOne(QStringLiteral("after-flood"));
        for (const int fd : flood)
            ::close(fd);
        QVERIFY(handedOver);

        QVERIFY(XvfbSession::shared().activate(*m_window));
        QVERIFY(XvfbSession::shared().sendKeys(QStringLiteral("ctrl+q")));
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

QUORVALEN_DISPLAY_TEST_MAIN_WITHOUT_BUS(TestForwardingEndToEnd)
#include "tst_forwardingendtoend.moc"
