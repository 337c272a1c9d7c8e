/*
 * Runs the real make, gio and xdg-open in a test home and on an Xvfb display, to follow a PDF file
 * from the desktop's opener to the app that should receive it. initTestCase builds the state step
 * by step: fixture apps, a default handler, a first start of the built program, a route for PDF,
 * and the install on top. The data-driven case then opens a file with each opener and compares the
 * launches the fixture apps recorded. If initTestCase fails or skips, Qt Test does not run the
 * openers at all.
 */
#include "AssocEnvironment.h"
#include "DisplayTestMain.h"
#include "FixtureApps.h"
#include "LinuxPlatform.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Resources.h"
#include "TestHome.h"
#include "XvfbSession.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

// An install for one user, as a person makes it after trying Quorvalen from its build folder: routes set up
// then, `make install PREFIX=$HOME/.local`, and a login whose PATH does not hold `~/.local/bin` yet. The
// installed entry takes the place of the one the build's first start registered, and a routed file opened
// through either of the desktop's openers still reaches the app its route names, through the installed
// program.
class TestUserInstall : public QObject
{
    Q_OBJECT

    const QString routedID = QStringLiteral("org.example.Routed");
    // Made the default PDF handler before routing is set up. A launch of this app would mean that
    // the route was bypassed.
    const QString readerID = QStringLiteral("org.example.Reader");
    const QString pdf = QStringLiteral("application/pdf");

    static constexpr int processTimeoutMs = 120000;
    static constexpr int launchTimeoutMs = 30000;

    static QString prefix() { return QDir(TestHome::home()).filePath(QStringLiteral(".local")); }

    // The variable is pointed at a path under the test root and not removed, because D-Bus clients
    // without an address may look for a session bus in other ways and reach the one of the real
    // login.
    static QString noBusAddress()
    {
        return QStringLiteral("unix:path=") +
               QDir(TestHome::root()).filePath(QStringLiteral("no-session-bus"));
    }

    // The display as a window manager xdg-utils does not know leaves it, with the PATH of a login that
    // predates `~/.local/bin`.
    static QProcessEnvironment session()
    {
        QProcessEnvironment environment = XvfbSession::shared().environment();
        // xdg-open chooses its method from the desktop variables and may hand the file to BROWSER,
        // so values inherited from the developer's own session would change the path under test.
        for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "BROWSER"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), noBusAddress());
        return environment;
    }

    // True only if the program started, ended within the time limit and returned 0. A failed start
    // or a timeout already makes waitForFinished false, so the exit values are read only for a
    // finished process.
    static bool run(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& environment)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        return process.waitForFinished(processTimeoutMs) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* tool : {"make", "gio", "xdg-open"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QString::fromLatin1(tool) +
                                 QStringLiteral(" is not installed (scripts/install-deps.sh installs it)")));
        }
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
        // A precondition of the whole test: with the prefix's bin folder on PATH, the openers
        // could find the installed program by its bare name.
        const QStringList path = session().value(QStringLiteral("PATH")).split(u':');
        QVERIFY(!path.contains(QDir(prefix()).filePath(QStringLiteral("bin"))));

        OwnBundle::install(PlistReader());
        FixtureApps::install({routedID, QStringLiteral("Routed"), {pdf}});
        FixtureApps::install({readerID, QStringLiteral("Reader"), {pdf}});
        // Comes after both installs, so that the refreshed database covers both apps before gio is
        // told to make one of them the default.
        FixtureApps::refreshDatabase();
        QVERIFY(run(QStringLiteral("gio"),
                    {QStringLiteral("mime"), pdf, readerID + QStringLiteral(".desktop")}, session()));

        // Quorvalen run from its build folder registers itself; in router mode, PDF files are routed.
        QProcessEnvironment firstStart = session();
        // The program has to end by itself here, since run() waits for a clean exit and gives up
        // after two minutes.
        firstStart.insert(QStringLiteral("QUORVALEN_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        QVERIFY(run(QStringLiteral(QUORVALEN_BINARY), {}, firstStart));
        const ProxyApp proxy = OwnEntryFixture::install();
        const std::shared_ptr<UserDefaults> defaults = LinuxPlatform::standardDefaults();
        AssocEnvironment env = AssocEnvironment::live(proxy, Resources::path(QStringLiteral("groups.json")),
                                                      defaults, LinuxPlatform::ports());
        // Switched on before the engine applies anything. The environment was built on the same
        // defaults object, and the status expected below is proxied, not a direct assignment.
        RouterSettings(defaults).setOn(true);
        const Target pdfFiles = Target::ext(QStringLiteral("pdf"));
        const HandlerCache cache = QCoro::waitFor(env.readCache({pdfFiles}, {}, {}));
        const auto resolved = cache.resolved.constFind(pdfFiles.key());
        // Guards the dereference of the iterator in the call to apply.
        QVERIFY(resolved != cache.resolved.constEnd());
        const auto routed = env.registry()->application(routedID);
        QVERIFY(routed);
        AssociationEngine engine = env.engine();
        const QList<ApplyResult> applied =
            QCoro::waitFor(engine.apply({*resolved}, *routed, QStringLiteral("PDF")));
        QCOMPARE(applied.size(), 1);
        QCOMPARE(applied.first().status, ApplyStatus::proxied());

        QVERIFY(run(QStringLiteral("make"),
                    {QStringLiteral("-C"), QStringLiteral(QUORVALEN_SOURCE_DIR), QStringLiteral("install"),
                     QStringLiteral("BUILD_DIR=" QUORVALEN_BUILD_DIR), QStringLiteral("PREFIX=") + prefix()},
                    session()));
        QFile installed(
            QDir(TestHome::dataHome()).filePath(QStringLiteral("applications/") + OwnDesktopEntry::fileName));
        QVERIFY(installed.open(QIODevice::ReadOnly));
        // The entry written at the first start carries this key and the installed one does not, so
        // its absence shows that make install replaced the file.
        QVERIFY2(!installed.readAll().contains(ProxyApp::selfRegisteredKey.toUtf8()),
                 "the installed entry did not take the registered one's place");
    }

    void routedFile_reachesItsApp_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::newRow("gio open") << QStringLiteral("gio");
        QTest::newRow("xdg-open") << QStringLiteral("xdg-open");
    }
    void routedFile_reachesItsApp()
    {
        QFETCH(QString, opener);
        // The space in "a b.pdf" is deliberate: if a step along the way split or misquoted the
        // path, the recorded arguments would no longer be the single path expected below.
        const QString file =
            QDir(TestHome::makeFolder(QStringLiteral("opened"))).filePath(QStringLiteral("a b.pdf"));
        TestHome::writeFile(file, "%PDF-1.4\n");
        // Counted before opening, because nothing here empties the record between rows: if the
        // first row leaves one launch, the second has to wait for two.
        const qsizetype launches = FixtureApps::recordedLaunches(routedID).size();
        // gio needs its "open" subcommand, while xdg-open takes the file directly.
        const QStringList arguments =
            opener == u"gio" ? QStringList{QStringLiteral("open"), file} : QStringList{file};
        QVERIFY(run(opener, arguments, session()));
        // An opener can exit before the app it started has recorded anything, so its success alone
        // is not enough and the launch is waited for separately.
        QVERIFY(FixtureApps::waitForLaunches(routedID, int(launches) + 1, launchTimeoutMs));
        QCOMPARE(FixtureApps::recordedLaunches(routedID).last(), QStringList{file});
        // Zero over all rows so far, not just this one: the default handler must never have been
        // started.
        QCOMPARE(FixtureApps::recordedLaunches(readerID).size(), 0);
    }
};

QUORVALEN_DISPLAY_TEST_MAIN_WITHOUT_BUS(TestUserInstall)
#include "tst_userinstall.moc"
