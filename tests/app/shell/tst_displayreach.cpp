#include "DisplayReach.h"
#include "FaultyDisplay.h"
#include "SanitizerSlowdown.h"
#include "TestHome.h"
#include "UnservedDisplays.h"
#include "Watchdog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// What a start that must show something takes for a display: a platform that needs no display server, or a
// display server that takes a connection and has the screen named; a name alone is not enough. A question
// that waits for good (on a display that never answers) fails its test in seconds, by its watchdog.
class TestDisplayReach : public QObject
{
    Q_OBJECT

    std::optional<Watchdog> m_watchdog;

    int m_listening = -1;
    QString m_runtime;
    // A display of its own: one screen, nothing on it.
    QProcess m_xvfb;
    QByteArray m_display;

    static QByteArray bytes(const QString& text) { return text.toUtf8(); }

private Q_SLOTS:
    // A Wayland display, as a compositor offers it: a socket in the runtime folder.
    void initTestCase()
    {
        m_runtime = TestHome::makeFolder(QStringLiteral("runtime"));
        const QByteArray path = QFile::encodeName(QDir(m_runtime).filePath(QStringLiteral("wayland-7")));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(std::size_t(path.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        m_listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(m_listening >= 0);
        QCOMPARE(::bind(m_listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        QCOMPARE(::listen(m_listening, 4), 0);
        // A socket file nobody listens on any more, as a compositor that died leaves it.
        const QByteArray stale = QFile::encodeName(QDir(m_runtime).filePath(QStringLiteral("wayland-8")));
        std::memcpy(address.sun_path, stale.constData(), std::size_t(stale.size()) + 1);
        const int gone = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QCOMPARE(::bind(gone, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(gone);

        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is not installed (scripts/install-deps.sh installs it)");
        // Xvfb picks a free display itself and writes its number once it takes connections. It must not reset
        // when a row's connection, its only client, ends: the next row would find it starting over.
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("64x64x24")});
        QVERIFY(QTest::qWaitFor(
            [&] { return m_xvfb.canReadLine() || m_xvfb.state() == QProcess::NotRunning; }, 60000));
        m_display = ':' + m_xvfb.readLine().trimmed();
        QVERIFY2(m_display.size() > 1, m_xvfb.readAllStandardError().constData());
    }

    // Each row asks about one display, given at most the display's answer wait.
    void init()
    {
        m_watchdog.emplace(QStringLiteral("its question about the display"),
                           DisplayReach::answerWait +
                               std::chrono::milliseconds(SanitizerSlowdown::scaled(5000)));
    }
    void cleanup() { m_watchdog.reset(); }

    void cleanupTestCase()
    {
        if (m_listening >= 0)
            ::close(m_listening);
        m_xvfb.terminate();
        m_xvfb.waitForFinished(10000);
    }

    void reach_data()
    {
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("x11Display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("waylandSocket");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("nothing named")
            << QByteArray() << QByteArray() << QByteArray() << QByteArray() << false;
        QTest::newRow("a Wayland display")
            << QByteArray() << QByteArray() << QByteArray("wayland-7") << QByteArray() << true;
        QTest::newRow("a Wayland display by its path")
            << QByteArray() << QByteArray() << bytes(m_runtime + QStringLiteral("/wayland-7")) << QByteArray()
            << true;
        QTest::newRow("a Wayland display that died")
            << QByteArray() << QByteArray() << QByteArray("wayland-8") << QByteArray() << false;
        QTest::newRow("a Wayland connection handed over")
            << QByteArray() << QByteArray() << QByteArray() << QByteArray("5") << true;
        QTest::newRow("an X display") << QByteArray() << m_display << QByteArray() << QByteArray() << true;
        QTest::newRow("an X display's only screen")
            << QByteArray() << m_display + ".0" << QByteArray() << QByteArray() << true;
        QTest::newRow("a screen the X display does not have")
            << QByteArray() << m_display + ".7" << QByteArray() << QByteArray() << false;
        QTest::newRow("an X display over the network that nobody serves")
            << QByteArray() << UnservedDisplays::overTheNetwork() << QByteArray() << QByteArray() << false;
        QTest::newRow("an X display that makes no sense")
            << QByteArray() << QByteArray("nonsense") << QByteArray() << QByteArray() << false;
        QTest::newRow("an X display nobody serves")
            << QByteArray() << UnservedDisplays::local() + ".0" << QByteArray() << QByteArray() << false;
        QTest::newRow("offscreen") << QByteArray("offscreen") << QByteArray() << QByteArray() << QByteArray()
                                   << true;
        QTest::newRow("X11 or else offscreen")
            << QByteArray("xcb:nograb;offscreen") << QByteArray() << QByteArray() << QByteArray() << true;
        QTest::newRow("X11 only, with a Wayland display")
            << QByteArray("xcb") << QByteArray() << QByteArray("wayland-7") << QByteArray() << false;
        QTest::newRow("Wayland by its EGL name")
            << QByteArray("wayland-egl") << QByteArray() << QByteArray("wayland-7") << QByteArray() << true;
        QTest::newRow("Wayland, no display named")
            << QByteArray("wayland") << QByteArray() << QByteArray() << QByteArray() << false;
    }
    void reach()
    {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, x11Display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, waylandSocket);
        QFETCH(bool, reachable);
        const DisplayReach::Environment environment{platform, x11Display, waylandDisplay, waylandSocket,
                                                    QFile::encodeName(m_runtime)};
        QCOMPARE(DisplayReach::canShowWindows(environment), reachable);
    }

    // A display that takes the connection and never answers (a stopped server) cannot be reached: it is
    // given as long as a display that serves takes to answer, and no longer.
    void displayThatNeverAnswers_isNotReached_inTime()
    {
        const FaultyDisplay silent(FaultyDisplay::Fault::neverAnswers);
        QVERIFY(!silent.name().isEmpty());
        const DisplayReach::Environment environment{QByteArray(), silent.name(), QByteArray(), QByteArray(),
                                                    QFile::encodeName(m_runtime)};
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!DisplayReach::canShowWindows(environment));
        QVERIFY2(timer.elapsed() < DisplayReach::answerWait.count() + SanitizerSlowdown::scaled(2000),
                 qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
        QVERIFY(silent.clients() > 0);
    }
};

QUORVALEN_TEST_MAIN(TestDisplayReach)
#include "tst_displayreach.moc"
