#include "UserMimeTypes.h"
#include "XvfbSession.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// The real program in a home whose MIME database has types that are their own ancestors, a long chain of
// parents and two types that are each other's alias, all from the user's own packages: it starts, shows its
// window, reads every type's handlers and goes on running until it is quit; a file of a type in a loop,
// opened with it, comes to the recovery alert.
class TestTypeLoopsStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
        UserMimeTypes::installLoops();
        UserMimeTypes::installChain(300);
        UserMimeTypes::installTwoNames();
    }

    void start_showsTheWindow_andRunsUntilQuit()
    {
        XvfbSession& session = XvfbSession::shared();
        auto program = session.start(QStringLiteral(QUORVALEN_BINARY));
        QVERIFY(program->waitForStarted(10000));
        const auto window = session.findWindow(QStringLiteral("^Quorvalen$"));
        QVERIFY2(window, "no window titled Quorvalen appeared");
        // The first read of every type's handlers comes after the first paint.
        QTest::qWait(4000);
        QVERIFY2(program->state() == QProcess::Running,
                 qPrintable(QStringLiteral("the program ended, exit status %1 code %2")
                                .arg(int(program->exitStatus()))
                                .arg(program->exitCode())));
        QVERIFY(session.activate(*window));
        const auto frame = session.geometry(*window);
        QVERIFY(frame);
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(!XvfbSession::isBlank(shot = XvfbSession::grabScreen().copy(*frame)), 10000);
        if (const QString folder = qEnvironmentVariable("QUORVALEN_SCREENSHOT_DIR"); !folder.isEmpty())
            XvfbSession::grabScreen().save(QDir(folder).filePath(QStringLiteral("type-loops.png")));
        QVERIFY(session.activate(*window));
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+q")));
        QVERIFY(program->waitForFinished(10000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
    }

    // Two types claim the file's name and one is in a loop; its contents are a picture's, which the database
    // weighs against the name.
    void startWithAFileOfALoopingType_forwardsOnly()
    {
        XvfbSession& session = XvfbSession::shared();
        const QString file =
            TestHome::makeFolder(QStringLiteral("opened")) + QStringLiteral("/picture.qvping");
        TestHome::writeFile(file, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        auto forwarding = session.start(QStringLiteral(QUORVALEN_BINARY), {file});
        const auto alert = session.findWindow(QStringLiteral("^Quorvalen$"));
        QVERIFY2(alert, "the recovery alert did not appear");
        QVERIFY(session.activate(*alert));
        QVERIFY(session.sendKeys(QStringLiteral("Escape")));
        QVERIFY(forwarding->waitForFinished(10000));
        QCOMPARE(forwarding->exitStatus(), QProcess::NormalExit);
        QCOMPARE(forwarding->exitCode(), 0);
    }
};

QUORVALEN_DISPLAY_TEST_MAIN(TestTypeLoopsStart)
#include "tst_typeloopsstart.moc"
