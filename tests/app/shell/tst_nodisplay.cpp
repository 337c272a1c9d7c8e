#include "AssocEnvironment.h"
#include "FixtureApps.h"
#include "LinuxPlatform.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "PlistReader.h"
#include "TestHome.h"
#include "UnservedDisplays.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// The real program where no display can be reached (a terminal on a server, a session without one): a start
// that must show something says so in one sentence and ends with status 1, writing no crash report; a start
// that hands its batch to the running Quorvalen or forwards it without a question needs no display.
using Variables = QMap<QString, QString>;

class TestNoDisplay : public QObject
{
    Q_OBJECT

    const QString readerID = QStringLiteral("org.example.Reader");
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

    QString routedFile(const QString& name)
    {
        const QString file = QDir(TestHome::makeFolder(QStringLiteral("files"))).filePath(name);
        TestHome::writeFile(file, "%PDF-1.4\n");
        return file;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // PDF files go to the reader, stored as Quorvalen stores the route.
        const QString reader =
            FixtureApps::install({readerID, QStringLiteral("Reader"), {QStringLiteral("application/pdf")}});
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
        QVERIFY(QCoro::waitFor(env.routes()->commit()));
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
        running.setProcessEnvironment(
            environment({{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}}));
        running.start(QStringLiteral(QUORVALEN_BINARY), QStringList());
        QVERIFY(running.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketPath()), 30000);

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
