#include "AssocEnvironment.h"
#include "DisplayReach.h"
#include "FaultyDisplay.h"
#include "FixtureApps.h"
#include "LinuxPlatform.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "PlistReader.h"
#include "SanitizerSlowdown.h"
#include "TestHome.h"
#include "UnservedDisplays.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <optional>

// The real program where no display can be reached (a terminal on a server, a session without one, a display
// that never answers or goes away as the start connects): a start that must show something says so in one
// sentence and ends with status 1, writing no crash report; a start that hands its batch to the running
// Quorvalen or forwards it without a question needs no display.
using Variables = QMap<QString, QString>;

Q_DECLARE_METATYPE(FaultyDisplay::Fault)

class TestNoDisplay : public QObject
{
    Q_OBJECT

    const QString readerID = QStringLiteral("org.example.Reader");
    // Apps that cannot be started: one whose program went missing, one that needs a terminal.
    const QString goneID = QStringLiteral("org.example.Gone");
    const QString consoleID = QStringLiteral("org.example.Console");

    // A real display of this test's own, for the displays that fail after serving; started on first use.
    QProcess m_xvfb;
    QByteArray m_served;
    const QByteArray sentence = "quorvalen: Quorvalen cannot show its window, because neither DISPLAY nor "
                                "WAYLAND_DISPLAY names a display it can reach.\n";

    struct Ended
    {
        QProcess::ExitStatus exit = QProcess::CrashExit;
        int status = -1;
        QByteArray output;
        QByteArray errors;
    };

    // This process's temporary home, where a bus would be nothing listens, and the display as `display`
    // leaves it (variables not named are removed).
    static QProcessEnvironment environment(const Variables& display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        for (auto it = display.cbegin(); it != display.cend(); ++it)
            environment.insert(it.key(), it.value());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") +
                               QDir(TestHome::root()).filePath(QStringLiteral("no-bus")));
        return environment;
    }

    static Ended run(const QStringList& arguments, const Variables& display = {})
    {
        QProcess process;
        process.setProcessEnvironment(environment(display));
        process.start(QStringLiteral(QUORVALEN_BINARY), arguments);
        if (!process.waitForFinished(60000))
            return {};
        return {process.exitStatus(), process.exitCode(), process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

    static QString crashReports()
    {
        return QDir(qEnvironmentVariable("XDG_STATE_HOME")).filePath(QStringLiteral("Quorvalen"));
    }

    static QString socketPath()
    {
        return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(OwnDesktopEntry::bundleID);
    }

    // Quorvalen running on no display of its own, once it listens for later starts.
    static bool startRunning(QProcess& running)
    {
        running.setProcessEnvironment(
            environment({{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}}));
        running.start(QStringLiteral(QUORVALEN_BINARY), QStringList());
        return running.waitForStarted(10000) &&
               QTest::qWaitFor([] { return QFileInfo::exists(socketPath()); }, 30000);
    }

    QString routedFile(const QString& name)
    {
        const QString file = QDir(TestHome::makeFolder(QStringLiteral("files"))).filePath(name);
        TestHome::writeFile(file, "%PDF-1.4\n");
        return file;
    }

    // The test's own X display (":N"), started on first use; empty when Xvfb cannot run.
    QByteArray servedDisplay()
    {
        if (!m_served.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return m_served;
        // Xvfb picks a free number itself and writes it once it takes connections. It must not start over
        // when a start's connection, its only client, ends.
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("640x480x24")});
        if (!QTest::qWaitFor([&] { return m_xvfb.canReadLine() || m_xvfb.state() == QProcess::NotRunning; },
                             60000))
            return {};
        const QByteArray number = m_xvfb.readLine().trimmed();
        if (!number.isEmpty())
            m_served = ':' + number;
        return m_served;
    }

    // The program of the app whose program goes missing once its route is stored.
    QString goneProgram() const { return QDir(TestHome::root()).filePath(goneID + QStringLiteral(".sh")); }

    // A desktop entry for an app that cannot be started: its program goes missing, or it needs a terminal.
    void installUnstartable(const QString& id, const QString& name, const QString& type, bool terminal) const
    {
        QString program = FixtureApps::recorderScript();
        if (!terminal) {
            program = goneProgram();
            TestHome::writeFile(program, "#!/bin/sh\n");
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        TestHome::writeFile(
            QDir(FixtureApps::applicationsFolder()).filePath(id + QStringLiteral(".desktop")),
            QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %3 %U\n"
                           "MimeType=%4;\nTerminal=%5\n")
                .arg(name, program, id, type, terminal ? QStringLiteral("true") : QStringLiteral("false"))
                .toUtf8());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // PDF files go to the reader, RTF files and GIF images to apps that cannot be started, stored as
        // Quorvalen stores the routes.
        const QString reader =
            FixtureApps::install({readerID, QStringLiteral("Reader"), {QStringLiteral("application/pdf")}});
        installUnstartable(goneID, QStringLiteral("Gone"), QStringLiteral("application/rtf"), false);
        installUnstartable(consoleID, QStringLiteral("Console"), QStringLiteral("image/gif"), true);
        FixtureApps::refreshDatabase();
        OwnBundle::install(PlistReader());
        const QString entry = QDir(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation))
                                  .filePath(OwnDesktopEntry::fileName);
        AssocEnvironment env =
            AssocEnvironment::live(ProxyApp{OwnDesktopEntry::bundleID, QUrl::fromLocalFile(entry)},
                                   std::nullopt, LinuxPlatform::standardDefaults(), LinuxPlatform::ports());
        const auto app = env.registry()->applicationAt(QUrl::fromLocalFile(reader));
        QVERIFY(app);
        env.routes()->set(*app, QStringLiteral("application/pdf"));
        const auto gone = env.registry()->application(goneID);
        const auto console = env.registry()->application(consoleID);
        QVERIFY2(gone && console, "the desktop does not count the apps that cannot be started as installed");
        env.routes()->set(*gone, QStringLiteral("application/rtf"));
        env.routes()->set(*console, QStringLiteral("image/gif"));
        QVERIFY(QCoro::waitFor(env.routes()->commit()));
        QVERIFY(QFile::remove(goneProgram()));
    }

    void cleanupTestCase()
    {
        if (m_xvfb.state() == QProcess::NotRunning)
            return;
        m_xvfb.terminate();
        m_xvfb.waitForFinished(10000);
    }

    void startThatMustShowSomething_saysSoAndEnds_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Variables>("display");
        const QString text =
            QDir(TestHome::makeFolder(QStringLiteral("unrouted"))).filePath(QStringLiteral("a.txt"));
        TestHome::writeFile(text, "text");
        const Variables none;
        QTest::newRow("the window") << QStringList() << none;
        QTest::newRow("a file no route covers") << QStringList{text} << none;
        QTest::newRow("X11 asked for")
            << QStringList() << Variables{{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}};
        QTest::newRow("a display nobody serves")
            << QStringList()
            << Variables{{QStringLiteral("DISPLAY"), QString::fromLatin1(UnservedDisplays::local())}};
        QTest::newRow("a display an SSH session that ended left")
            << QStringList()
            << Variables{
                   {QStringLiteral("DISPLAY"), QString::fromLatin1(UnservedDisplays::overTheNetwork())}};
        QTest::newRow("a Wayland display that is not there")
            << QStringList() << Variables{{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-9")}};
    }
    void startThatMustShowSomething_saysSoAndEnds()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Variables, display);
        const Ended ended = run(arguments, display);
        QCOMPARE(ended.exit, QProcess::NormalExit);
        QCOMPARE(ended.status, 1);
        QCOMPARE(ended.errors, sentence);
        QCOMPARE(ended.output, QByteArray());
        // Nothing crashed, so nothing is reported, and no folder is made for reports.
        QVERIFY2(!QFileInfo::exists(crashReports()), qPrintable(crashReports()));
        // Its socket goes with it, so the next start does not find one left behind.
        QVERIFY(!QFileInfo::exists(socketPath()));
    }

    // What nothing can open is named in a sentence of its own, with status 1, as the desktop's own openers
    // end: a link of a scheme no app opens, a file that does not exist. Telling needs no display; anything
    // that would still need a window is told to be out of reach after it.
    void startWithWhatNothingOpens_namesItAndEnds_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("errors");
        const QString missing =
            QDir(TestHome::makeFolder(QStringLiteral("missing"))).filePath(QStringLiteral("never made.pdf"));
        const QByteArray missingSentence =
            "quorvalen: \u201c" + missing.toUtf8() + "\u201d does not exist.\n";
        const QString text =
            QDir(TestHome::makeFolder(QStringLiteral("unrouted"))).filePath(QStringLiteral("a.txt"));
        TestHome::writeFile(text, "text");
        QTest::newRow("a link of a scheme no app opens")
            << QStringList{QStringLiteral("foo://x")}
            << QByteArray("quorvalen: No app opens \u201cfoo:\u201d links.\n");
        QTest::newRow("web links, and no app opens web links")
            << QStringList{QStringLiteral("https://example.org/a"), QStringLiteral("https://example.org/b")}
            << QByteArray("quorvalen: No app opens \u201chttps:\u201d links.\n");
        QTest::newRow("a file that does not exist") << QStringList{missing} << missingSentence;
        QTest::newRow("a file named like an option, that does not exist")
            << QStringList{QStringLiteral("-x")}
            << "quorvalen: \u201c" + QFile::encodeName(QDir::current().filePath(QStringLiteral("-x"))) +
                   "\u201d does not exist.\n";
        QTest::newRow("both") << QStringList{missing, QStringLiteral("foo://x")}
                              << missingSentence + "quorvalen: No app opens \u201cfoo:\u201d links.\n";
        QTest::newRow("and a file that needs a window")
            << QStringList{text, missing} << missingSentence + sentence;
    }
    void startWithWhatNothingOpens_namesItAndEnds()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, errors);
        const Ended ended = run(arguments);
        QCOMPARE(ended.exit, QProcess::NormalExit);
        QCOMPARE(ended.status, 1);
        QCOMPARE(ended.errors, errors);
        QCOMPARE(ended.output, QByteArray());
        QVERIFY2(!QFileInfo::exists(crashReports()), qPrintable(crashReports()));
        QVERIFY(!QFileInfo::exists(socketPath()));
    }

    // With no display, a file whose app cannot be started is named with the app and the desktop's reason,
    // and the start ends with status 1; nothing else needs the window it cannot show. No terminal can be
    // found on the PATH it is given.
    void forwardWhoseAppCannotStart_namesTheFileAndWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("reason");
        QTest::newRow("its program is missing") << QStringLiteral("letter.rtf") << QByteArray("{\\rtf1 x}\n")
                                                << QStringLiteral("Gone") << QStringLiteral("is missing");
        QTest::newRow("it needs a terminal, and there is none")
            << QStringLiteral("picture.gif") << QByteArray("GIF89a\x01\x00\x01\x00")
            << QStringLiteral("Console") << QStringLiteral("terminal");
    }
    void forwardWhoseAppCannotStart_namesTheFileAndWhy()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, app);
        QFETCH(QString, reason);
        const QString file = QDir(TestHome::makeFolder(QStringLiteral("unstartable"))).filePath(name);
        TestHome::writeFile(file, content);
        const Ended ended =
            run({file}, {{QStringLiteral("PATH"), TestHome::makeFolder(QStringLiteral("no-programs"))}});
        QCOMPARE(ended.exit, QProcess::NormalExit);
        QCOMPARE(ended.status, 1);
        const QString errors = QString::fromUtf8(ended.errors);
        const QString told =
            QStringLiteral("quorvalen: %1 could not be started to open \u201c%2\u201d: ").arg(app, file);
        QVERIFY2(errors.startsWith(told) && errors.endsWith(QStringLiteral(".\n")) &&
                     errors.count(u'\n') == 1 && errors.contains(reason, Qt::CaseInsensitive),
                 qPrintable(errors));
        QCOMPARE(ended.output, QByteArray());
        QVERIFY2(!QFileInfo::exists(crashReports()), qPrintable(crashReports()));
        QVERIFY(!QFileInfo::exists(socketPath()));
    }

    // A display that takes the connection and never answers is given as long as a display that serves takes
    // to answer, and no more: then the sentence, status 1.
    void displayThatNeverAnswers_saysSoInTime_data()
    {
        QTest::addColumn<bool>("stoppedServer");
        QTest::newRow("a socket that takes the connection and never answers") << false;
        QTest::newRow("a stopped X server") << true;
    }
    void displayThatNeverAnswers_saysSoInTime()
    {
        QFETCH(bool, stoppedServer);
        std::optional<FaultyDisplay> silent;
        QByteArray display;
        if (stoppedServer) {
            display = servedDisplay();
            if (display.isEmpty())
                QSKIP("Xvfb is not installed (scripts/install-deps.sh installs it)");
            QCOMPARE(::kill(pid_t(m_xvfb.processId()), SIGSTOP), 0);
        } else {
            silent.emplace(FaultyDisplay::Fault::neverAnswers);
            display = silent->name();
        }
        const auto resume = qScopeGuard([&] {
            if (stoppedServer)
                ::kill(pid_t(m_xvfb.processId()), SIGCONT);
        });
        QVERIFY(!display.isEmpty());
        QElapsedTimer timer;
        timer.start();
        const Ended ended = run({}, {{QStringLiteral("DISPLAY"), QString::fromLatin1(display)}});
        // The rest of the start takes a moment too, longer on a busy machine and in a sanitized build.
        QVERIFY2(timer.elapsed() < DisplayReach::answerWait.count() + SanitizerSlowdown::scaled(10000),
                 qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
        if (silent)
            QVERIFY(silent->clients() > 0);
        QCOMPARE(ended.exit, QProcess::NormalExit);
        QCOMPARE(ended.status, 1);
        QCOMPARE(ended.errors, sentence);
        QVERIFY2(!QFileInfo::exists(crashReports()), qPrintable(crashReports()));
        QVERIFY(!QFileInfo::exists(socketPath()));
    }

    // An X server that goes away after the start found it, before or as the window connects, is a display
    // lost, not a crash: status 1 and no report; the sentence, where the window never connected.
    void displayGoneAsTheWindowConnects_isNoCrash_data()
    {
        QTest::addColumn<FaultyDisplay::Fault>("fault");
        QTest::addColumn<bool>("connected");
        QTest::newRow("before the window connects")
            << FaultyDisplay::Fault::goneBeforeTheSecondClient << false;
        QTest::newRow("while the window connects")
            << FaultyDisplay::Fault::goneWhileTheSecondClientConnects << false;
        QTest::newRow("once the window has connected")
            << FaultyDisplay::Fault::goneOnceTheSecondClientConnected << true;
    }
    void displayGoneAsTheWindowConnects_isNoCrash()
    {
        QFETCH(FaultyDisplay::Fault, fault);
        QFETCH(bool, connected);
        const QByteArray served = servedDisplay();
        if (served.isEmpty())
            QSKIP("Xvfb is not installed (scripts/install-deps.sh installs it)");
        const FaultyDisplay display(fault, served);
        QVERIFY(!display.name().isEmpty());
        const Ended ended = run({}, {{QStringLiteral("DISPLAY"), QString::fromLatin1(display.name())},
                                     {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}});
        QCOMPARE(ended.exit, QProcess::NormalExit);
        QCOMPARE(ended.status, 1);
        if (!connected) {
            QCOMPARE(ended.errors, sentence);
            QVERIFY(!QFileInfo::exists(socketPath()));
        }
        QCOMPARE(ended.output, QByteArray());
        QVERIFY2(!QFileInfo::exists(crashReports()), qPrintable(crashReports()));
        // A socket left behind is replaced by the next start.
        QFile::remove(socketPath());
    }

    // A display that never answers holds up no start that needs no window: none of them even connects.
    void forwardAndHandOver_neverWaitOnTheDisplay()
    {
        const FaultyDisplay silent(FaultyDisplay::Fault::neverAnswers);
        const Variables display{{QStringLiteral("DISPLAY"), QString::fromLatin1(silent.name())}};
        const QString file = routedFile(QStringLiteral("quick.pdf"));
        qsizetype launches = FixtureApps::recordedLaunches(readerID).size();
        const Ended forwarded = run({file}, display);
        QCOMPARE(forwarded.status, 0);
        QVERIFY(FixtureApps::waitForLaunches(readerID, int(++launches), 30000));

        QProcess running;
        QVERIFY2(startRunning(running), "Quorvalen did not start listening");
        const Ended handed = run({file}, display);
        QCOMPARE(handed.status, 0);
        QVERIFY(FixtureApps::waitForLaunches(readerID, int(++launches), 30000));
        running.terminate();
        QVERIFY(running.waitForFinished(30000));
        QCOMPARE(silent.clients(), 0);
    }

    void forwardWithoutQuestion_needsNoDisplay()
    {
        const QString file = routedFile(QStringLiteral("report.pdf"));
        const qsizetype before = FixtureApps::recordedLaunches(readerID).size();
        const Ended ended = run({file});
        QCOMPARE(ended.exit, QProcess::NormalExit);
        QCOMPARE(ended.status, 0);
        QCOMPARE(ended.errors, QByteArray());
        QVERIFY(FixtureApps::waitForLaunches(readerID, int(before) + 1, 30000));
        QCOMPARE(FixtureApps::recordedLaunches(readerID).last(), QStringList{file});
        QVERIFY(!QFileInfo::exists(crashReports()));
        // It listened while it forwarded, in case a later start had something for it; not after.
        QVERIFY(!QFileInfo::exists(socketPath()));
    }

    // With a Quorvalen running (here on no display of its own), a start with nothing to open shows that one,
    // and a start with a file hands the file to it.
    void handOver_needsNoDisplay()
    {
        QProcess running;
        QVERIFY2(startRunning(running), "Quorvalen did not start listening");

        const Ended shown = run({});
        QCOMPARE(shown.exit, QProcess::NormalExit);
        QCOMPARE(shown.status, 0);
        QCOMPARE(shown.errors, QByteArray());

        const QString file = routedFile(QStringLiteral("handed over.pdf"));
        const qsizetype before = FixtureApps::recordedLaunches(readerID).size();
        const Ended handed = run({file});
        QCOMPARE(handed.exit, QProcess::NormalExit);
        QCOMPARE(handed.status, 0);
        QVERIFY(FixtureApps::waitForLaunches(readerID, int(before) + 1, 30000));
        QCOMPARE(FixtureApps::recordedLaunches(readerID).last(), QStringList{file});
        QCOMPARE(running.state(), QProcess::Running);

        running.terminate();
        QVERIFY(running.waitForFinished(30000));
        QVERIFY(!QFileInfo::exists(crashReports()));
    }
};

QUORVALEN_TEST_MAIN(TestNoDisplay)
#include "tst_nodisplay.moc"
