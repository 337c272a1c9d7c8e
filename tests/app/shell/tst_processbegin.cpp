#include "TestHome.h"

#include <QProcess>
#include <QTest>

// Every Quorvalen process begins by taking Qt's main thread for its own: a forward starts threads that use Qt
// before the window is made, and had one of them become Qt's main thread, the window's events would wake that
// thread and the window would stay unpainted and deaf to keys. Told by a process that begins as the program
// does, against one that does not.
class TestProcessBegin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mainThread_staysTheProcesssOwn_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("kept");
        QTest::newRow("begun as the program begins") << QStringLiteral("begin") << true;
        QTest::newRow("without it, the probe tells the loss") << QStringLiteral("bare") << false;
    }
    void mainThread_staysTheProcesssOwn()
    {
        QFETCH(QString, start);
        QFETCH(bool, kept);
        QProcess probe;
        probe.start(QStringLiteral(QUORVALEN_MAIN_THREAD_PROBE), {start});
        QVERIFY2(probe.waitForFinished(60000), "the probe did not end within a minute");
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        const QByteArray errors = probe.readAllStandardError();
        QVERIFY2(errors.contains("not created in the main() thread") != kept, errors.constData());
    }
};

QUORVALEN_TEST_MAIN(TestProcessBegin)
#include "tst_processbegin.moc"
