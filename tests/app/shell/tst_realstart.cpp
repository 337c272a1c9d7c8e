#include "XvfbSession.h"

#include "LoginItem.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// The real program on a real display, in this process's temporary home: its main window appears by title and
// is drawn, a second start hands over and ends at once, and with no status area closing the window ends it.
class TestRealStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
        m_first = XvfbSession::shared().start(QStringLiteral(QUORVALEN_BINARY));
        QVERIFY(m_first->waitForStarted(10000));
    }

    void showsItsMainWindow()
    {
        XvfbSession& session = XvfbSession::shared();
        const auto window = session.findWindow(QStringLiteral("^Quorvalen$"));
        QVERIFY2(window, "no window titled Quorvalen appeared");
        m_window = *window;
        QVERIFY(session.activate(m_window));
        const auto frame = session.geometry(m_window);
        QVERIFY(frame && frame->width() >= 820 && frame->height() >= 612);
        // Drawn, not just mapped: the window's part of the screen holds more than a background.
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(!XvfbSession::isBlank(shot = XvfbSession::grabScreen().copy(*frame)), 10000);
        // To look at it: QUORVALEN_SCREENSHOT_DIR=<folder>.
        if (const QString folder = qEnvironmentVariable("QUORVALEN_SCREENSHOT_DIR"); !folder.isEmpty())
            XvfbSession::grabScreen().save(QDir(folder).filePath(QStringLiteral("main-window.png")));
    }

    void secondStart_handsOverAndEnds()
    {
        QVERIFY(!m_window.isEmpty());
        auto second = XvfbSession::shared().start(QStringLiteral(QUORVALEN_BINARY));
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QTest::qWait(500);
        QCOMPARE(XvfbSession::shared().visibleWindows(QStringLiteral("^Quorvalen$")), QStringList{m_window});
        QCOMPARE(m_first->state(), QProcess::Running);
    }

    // No status area on this display: the menu-bar item counts as off, so closing the window quits.
    void closingTheWindow_endsTheProcess()
    {
        QVERIFY(!m_window.isEmpty());
        XvfbSession& session = XvfbSession::shared();
        QVERIFY(session.activate(m_window));
        // A size of its own, to see it come back.
        QVERIFY(session.run(QStringLiteral("xdotool"),
                            {QStringLiteral("windowsize"), QStringLiteral("--sync"), m_window,
                             QStringLiteral("1000"), QStringLiteral("700")}));
        m_closedFrame = session.geometry(m_window);
        QVERIFY(m_closedFrame);
        QTest::qWait(600); // the frame is saved a moment after it changes
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+w")));
        QVERIFY(m_first->waitForFinished(10000));
        QCOMPARE(m_first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_first->exitCode(), 0);
    }

    // The next start opens the window at the size it was closed with, title bar and all.
    void restart_restoresTheWindowSize()
    {
        QVERIFY(m_closedFrame);
        XvfbSession& session = XvfbSession::shared();
        m_first = session.start(QStringLiteral(QUORVALEN_BINARY));
        const auto window = session.findWindow(QStringLiteral("^Quorvalen$"));
        QVERIFY(window);
        const auto frame = session.geometry(*window);
        QVERIFY(frame);
        QCOMPARE(frame->size(), m_closedFrame->size());
        QVERIFY(session.activate(*window));
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+q")));
        QVERIFY(m_first->waitForFinished(10000));
        QCOMPARE(m_first->exitCode(), 0);
    }

    // A start with a file while none runs only forwards. Nothing routes it here, so the recovery alert asks;
    // cancelled, the process ends by itself, and it never built the model (which would record baselines).
    void startWithAFile_forwardsOnly()
    {
        XvfbSession& session = XvfbSession::shared();
        const QString file =
            TestHome::makeFolder(QStringLiteral("opened")) + QStringLiteral("/a b; $(x).txt");
        TestHome::writeFile(file, "text");
        const QString local = TestHome::makeFolder(QStringLiteral("forward-local"));
        QProcessEnvironment changes;
        changes.insert(QStringLiteral("ASSOC_LOCAL_DIR"), local);
        auto forwarding = session.start(QStringLiteral(QUORVALEN_BINARY), {file}, changes);
        const auto alert = session.findWindow(QStringLiteral("^Quorvalen$"));
        QVERIFY2(alert, "the recovery alert did not appear");
        QVERIFY(session.activate(*alert));
        QVERIFY(session.sendKeys(QStringLiteral("Escape")));
        QVERIFY(forwarding->waitForFinished(10000));
        QCOMPARE(forwarding->exitStatus(), QProcess::NormalExit);
        QCOMPARE(forwarding->exitCode(), 0);
        QVERIFY(!QFileInfo::exists(local + QStringLiteral("/baselines.json")));
    }

    // Launch at login: the entry the program writes, started as the session starts it at login (through
    // GIO), opens the main window, as the setting's explanation says.
    void loginEntry_opensTheMainWindow()
    {
        XvfbSession& session = XvfbSession::shared();
        QVERIFY(session.visibleWindows(QStringLiteral("^Quorvalen$")).isEmpty());
        // What ticking the setting in the program writes: the running program is this binary.
        LoginItem item(LoginItem::standardFolder(), QStringLiteral(QUORVALEN_BINARY));
        QVERIFY(item.set(true));
        auto login = session.start(QStringLiteral("gio"), {QStringLiteral("launch"), item.entryPath()});
        QVERIFY(login->waitForFinished(10000));
        QCOMPARE(login->exitCode(), 0);
        const auto window = session.findWindow(QStringLiteral("^Quorvalen$"));
        QVERIFY2(window, "the login start showed no main window");
        QVERIFY(session.activate(*window));
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+q")));
        QTRY_VERIFY_WITH_TIMEOUT(session.visibleWindows(QStringLiteral("^Quorvalen$")).isEmpty(), 10000);
    }

    void cleanupTestCase()
    {
        if (m_first && m_first->state() != QProcess::NotRunning) {
            m_first->kill();
            m_first->waitForFinished(5000);
        }
    }

private:
    std::unique_ptr<QProcess> m_first;
    QString m_window;
    std::optional<QRect> m_closedFrame;
};

QUORVALEN_DISPLAY_TEST_MAIN(TestRealStart)
#include "tst_realstart.moc"
