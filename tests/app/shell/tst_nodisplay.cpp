#include "AssocEnvironment.h"
#include "FixtureApps.h"
#include "LinuxPlatform.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "PlistReader.h"
#include "TestHome.h"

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

    // A display number nobody uses on this machine.
    static QString freeDisplay()
    {
        for (int number = 900; number < 1000; ++number) {
            if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
                !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                return QStringLiteral(":%1").arg(number);
        }
        return QStringLiteral(":999");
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
        QTest::newRow("a file named like an option") << QStringList{QStringLiteral("-x")} << none;
        QTest::newRow("a file no route covers") << QStringList{text} << none;
        QTest::newRow("X11 asked for")
            << QStringList() << Variables{{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}};
        QTest::newRow("a display nobody serves")
            << QStringList() << Variables{{QStringLiteral("DISPLAY"), freeDisplay()}};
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
