/*
 * Opens the same files and links with `gio open` and with `xdg-open` and checks that both end in
 * the same fixture app, with the real program running on an Xvfb display. `initTestCase()` builds
 * the shared state once, in a fixed order: the fixture apps, the program's own desktop entry, a
 * route for PDF files, a chooser for text files and the defaults for text and links. Each data row
 * then opens one item with one opener, answers the panel if one is due, and compares the recorded
 * launches with the count from before.
 */
#include "AssocEnvironment.h"
#include "ChooserSet.h"
#include "DisplayTestMain.h"
#include "FixtureApps.h"
#include "GioMime.h"
#include "LinuxPlatform.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Resources.h"
#include "TestHome.h"
#include "XvfbSession.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

// Both of the desktop's openers reach the router: on a desktop xdg-utils does not recognise, `xdg-open` reads
// Quorvalen's own entry itself, so a file or link it opens reaches the app `gio open` reaches. Quorvalen here
// is the real program, registered by its own first start in this process's temporary home.
class TestDesktopOpeners : public QObject
{
    Q_OBJECT

    const QString routedID = QStringLiteral("org.example.Routed");
    // The plain default for PDF files before the route exists. It must never be started, so a
    // launch here means that the route was bypassed.
    const QString readerID = QStringLiteral("org.example.Reader");
    // The first app the chooser offers. The test always picks the second, so this one must stay at
    // zero launches.
    const QString firstID = QStringLiteral("org.example.First");
    const QString secondID = QStringLiteral("org.example.Second");
    const QString browserID = QStringLiteral("org.example.Browser");
    const QString pdf = QStringLiteral("application/pdf");

    static constexpr int processTimeoutMs = 60000;
    static constexpr int launchTimeoutMs = 30000;
    static constexpr std::chrono::seconds windowTimeout{60};

    // Empty until `initTestCase()` has the program's own entry to build it from. `app()`
    // dereferences it and must not be called earlier.
    std::optional<AssocEnvironment> m_env;

    // A path in the temporary home where this test starts no bus, which keeps the started programs
    // away from the session bus of whoever runs the tests.
    static QString noBusAddress()
    {
        return QStringLiteral("unix:path=") +
               QDir(TestHome::root()).filePath(QStringLiteral("no-session-bus"));
    }

    // The display's environment as a window manager xdg-utils does not know leaves it: no desktop named.
    static QProcessEnvironment unnamedDesktop()
    {
        QProcessEnvironment environment = XvfbSession::shared().environment();
        // `xdg-open` chooses a desktop's own opener by such variables, and BROWSER would name the
        // browser for links outright. With all of them gone it takes its generic way and reads the
        // desktop entries itself.
        for (const char* name :
             {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
              "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "BROWSER"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), noBusAddress());
        return environment;
    }

    // A missing fixture app ends the whole test program, since no later result would mean anything
    // without it.
    AppRef app(const QString& id) const
    {
        const auto found = m_env->registry()->application(id);
        if (!found)
            qFatal("%s is not installed", qPrintable(id));
        return *found;
    }

    // An explicit default, written the way Quorvalen's editor writes one.
    static void makeDefault(const QString& type, const QString& desktopFile)
    {
        QProcess gio;
        gio.setProcessEnvironment(unnamedDesktop());
        gio.start(QStringLiteral("gio"), {QStringLiteral("mime"), type, desktopFile});
        // `waitForFinished()` is also false when `gio` could not be started, so that case ends the
        // program here too.
        if (!gio.waitForFinished(processTimeoutMs) || gio.exitCode() != 0)
            qFatal("gio mime %s %s failed", qPrintable(type), qPrintable(desktopFile));
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xdg-open", "gio"}) {
            // A skip in `initTestCase()` skips the entire test, so a machine without these tools
            // reports no failure.
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QString::fromLatin1(tool) +
                                 QStringLiteral(" is not installed (scripts/install-deps.sh installs it)")));
        }
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));

        OwnBundle::install(PlistReader());
        FixtureApps::install({routedID, QStringLiteral("Routed"), {pdf}});
        FixtureApps::install({readerID, QStringLiteral("Reader"), {pdf}});
        FixtureApps::install({firstID, QStringLiteral("First"), {QStringLiteral("text/plain")}});
        FixtureApps::install({secondID, QStringLiteral("Second"), {QStringLiteral("text/plain")}});
        FixtureApps::install(
            {browserID,
             QStringLiteral("Browser"),
             {QStringLiteral("x-scheme-handler/http"), QStringLiteral("x-scheme-handler/https")}});
        // Runs after the last install, so that the database covers all five apps.
        FixtureApps::refreshDatabase();
        // PDF files start out with the reader, so one that arrives at the routed app can only have
        // come by the route made below.
        makeDefault(pdf, readerID + QStringLiteral(".desktop"));

        // The real program's first start registers its own entry, pointing at itself.
        QProcessEnvironment changes;
        // Makes the program end by itself, which the wait for its exit relies on.
        changes.insert(QStringLiteral("QUORVALEN_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        changes.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), noBusAddress());
        auto first = XvfbSession::shared().start(QStringLiteral(QUORVALEN_BINARY), {}, changes);
        // The first start gets twice the usual limit, 120 seconds.
        QVERIFY(first->waitForFinished(processTimeoutMs * 2));
        QCOMPARE(first->exitCode(), 0);
        const ProxyApp proxy = OwnEntryFixture::install();
        QFile entry(proxy.url.toLocalFile());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // The line breaks on both sides make this match one whole Exec line. If the entry named
        // another program, the openers would not be testing this one.
        QVERIFY(entry.readAll().contains("\nExec=" + QFile::encodeName(QStringLiteral(QUORVALEN_BINARY)) +
                                         " %U\n"));

        const std::shared_ptr<UserDefaults> defaults = LinuxPlatform::standardDefaults();
        m_env = AssocEnvironment::live(proxy, Resources::path(QStringLiteral("groups.json")), defaults,
                                       LinuxPlatform::ports());
        // Router mode has to be on before `apply()`, whose result is expected to be a proxied one.
        RouterSettings(defaults).setOn(true);
        const Target pdfFiles = Target::ext(QStringLiteral("pdf"));
        auto reading = m_env->readCache({pdfFiles}, {}, {});
        // `QCoro::waitFor()` runs an event loop until the task is done, which keeps these setup
        // steps strictly one after the other.
        const HandlerCache cache = QCoro::waitFor(std::move(reading));
        const auto resolved = cache.resolved.constFind(pdfFiles.key());
        // The iterator is dereferenced for `apply()` below, so a missing entry has to stop the
        // setup here.
        QVERIFY(resolved != cache.resolved.constEnd());
        AssociationEngine engine = m_env->engine();
        auto applying = engine.apply({*resolved}, app(routedID), QStringLiteral("PDF"));
        const QList<ApplyResult> applied = QCoro::waitFor(std::move(applying));
        QCOMPARE(applied.size(), 1);
        QCOMPARE(applied.first().status, ApplyStatus::proxied());

        // Text files ask every time; links go to the browser through Quorvalen.
        QVERIFY(
            m_env->chooserStore()
                .save(ChooserSet({Chooser{
                    Target::ext(QStringLiteral("txt")), {Runner(app(firstID)), Runner(app(secondID))}, {}}}))
                .has_value());
        // None of these types gets a route: text files have the chooser saved above, and the
        // browser is the only fixture app that declares the link types.
        for (const QString& type : {QStringLiteral("text/plain"), QStringLiteral("x-scheme-handler/http"),
                                    QStringLiteral("x-scheme-handler/https")})
            makeDefault(type, OwnDesktopEntry::fileName);
    }

    // Two openers with three items each give six rows. An empty name marks a link, for which no
    // file is written.
    void opened_reachesTheSameApp_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        for (const QString& opener : {QStringLiteral("gio"), QStringLiteral("xdg-open")}) {
            const QByteArray row = opener.toUtf8();
            QTest::newRow((row + ": routed file").constData())
                << opener << "annual report.pdf" << QByteArray("%PDF-1.4\n") << routedID;
            QTest::newRow((row + ": chooser file").constData())
                << opener << "notes.txt" << QByteArray("hello\n") << secondID;
            QTest::newRow((row + ": web link").constData()) << opener << "" << QByteArray() << browserID;
        }
    }

    // Opened through either opener, the file or link reaches the app Quorvalen's routes name, once.
    void opened_reachesTheSameApp()
    {
        QFETCH(QString, opener);
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QString opened = QStringLiteral("https://example.org/x?q=1");
        if (!name.isEmpty()) {
            opened = QDir(TestHome::makeFolder(QStringLiteral("opened"))).filePath(name);
            TestHome::writeFile(opened, content);
        }
        // Launch records pile up over the rows. When the `xdg-open` row for the PDF file begins,
        // the `gio` row has already left one, so that row waits for a count of 2.
        const qsizetype launches = FixtureApps::recordedLaunches(expected).size();

        QProcess opening;
        opening.setProcessEnvironment(unnamedDesktop());
        if (opener == u"gio")
            opening.start(QStringLiteral("gio"), {QStringLiteral("open"), opened});
        else
            opening.start(QStringLiteral("xdg-open"), {opened});
        QVERIFY(opening.waitForStarted(processTimeoutMs));
        // Only the chooser rows expect the second app, so only they have a panel to answer.
        if (expected == secondID) {
            XvfbSession& session = XvfbSession::shared();
            const auto panel = session.findWindow(QStringLiteral("^Quorvalen$"), windowTimeout);
            QVERIFY2(panel, "the chooser panel did not appear");
            QVERIFY(session.activate(*panel));
            // Ctrl+2 picks the app at index 1, the second one stored in the chooser.
            QVERIFY(session.sendKeys(QStringLiteral("ctrl+2")));
        }
        QVERIFY(FixtureApps::waitForLaunches(expected, int(launches) + 1, launchTimeoutMs));
        // The item must arrive as a single argument, so the space in "annual report.pdf" may not
        // split it.
        QCOMPARE(FixtureApps::recordedLaunches(expected).last(), QStringList{opened});
        // Waited for only after the answer: an opener that stays until the program it started has
        // ended would still be running while the panel waits.
        QVERIFY(opening.waitForFinished(processTimeoutMs));
        // These counts are totals, not differences, so neither app may have been started by this
        // row or by any row before it.
        QCOMPARE(FixtureApps::recordedLaunches(readerID).size(), 0);
        QCOMPARE(FixtureApps::recordedLaunches(firstID).size(), 0);
    }
};

QUORVALEN_DISPLAY_TEST_MAIN_WITHOUT_BUS(TestDesktopOpeners)
#include "tst_desktopopeners.moc"
