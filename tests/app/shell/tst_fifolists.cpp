#include "AssocEnvironment.h"
#include "FifoProbe.h"
#include "FixtureApps.h"
#include "LinuxPlatform.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "XvfbSession.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

// Another program may leave a FIFO where the desktop keeps a list of default applications. GIO opens every
// list as a file the first time it is asked anything about applications, and would wait on such a one for
// ever: before any window, and in every forward. The real program passes over it: its window is drawn, a
// forward opens its file and ends, and the file that is wrong is named once, with why.
class TestFifoLists : public QObject
{
    Q_OBJECT

    const QString readerID = QStringLiteral("org.example.Reader");
    const QString pdf = QStringLiteral("application/pdf");

    // The program on the display, its standard error kept apart for the test to read.
    std::unique_ptr<QProcess> start(const QStringList& arguments, const QString& desktop) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = XvfbSession::shared().environment();
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(QUORVALEN_BINARY), arguments);
        return process;
    }

    static int mentions(const QByteArray& errors, const QString& path)
    {
        return int(errors.count(QFile::encodeName(path)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
        const QString reader = FixtureApps::install({readerID, QStringLiteral("Reader"), {pdf}});
        FixtureApps::refreshDatabase();
        // The route a forward follows, stored as Quorvalen stores it, before any list goes wrong.
        OwnBundle::install(PlistReader());
        AssocEnvironment environment =
            AssocEnvironment::live(OwnEntryFixture::install(), std::nullopt,
                                   LinuxPlatform::standardDefaults(), LinuxPlatform::ports());
        const auto app = environment.registry()->applicationAt(QUrl::fromLocalFile(reader));
        QVERIFY(app);
        environment.routes()->set(*app, pdf);
        QVERIFY(QCoro::waitFor(environment.routes()->commit()));
    }

    void fifoInAListsPlace_hangsNothing_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("desktop");
        QTest::newRow("the user's list")
            << QStringLiteral("mimeapps.list") << QStringLiteral("X-Quorvalen-Test");
        QTest::newRow("a desktop's own list")
            << QStringLiteral("gnome-mimeapps.list") << QStringLiteral("GNOME");
    }
    void fifoInAListsPlace_hangsNothing()
    {
        QFETCH(QString, list);
        QFETCH(QString, desktop);
        XvfbSession& session = XvfbSession::shared();
        const FifoProbe fifo(QDir(TestHome::configHome()).filePath(list));
        // The next case meets a list of its own, and no process of this one is left waiting.
        const auto cleanUp = qScopeGuard([&] {
            for (QProcess* process : {m_interactive.get(), m_forward.get()}) {
                if (process && process->state() != QProcess::NotRunning) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
            QFile::remove(fifo.path());
        });

        QElapsedTimer took;
        took.start();
        m_interactive = start({}, desktop);
        QProcess* const interactive = m_interactive.get();
        const auto window = session.findWindow(QStringLiteral("^Quorvalen$"), std::chrono::seconds(10));
        QVERIFY2(window, "no window titled Quorvalen appeared");
        const auto frame = session.geometry(*window);
        QVERIFY(frame);
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(!XvfbSession::isBlank(shot = XvfbSession::grabScreen().copy(*frame)), 5000);
        QVERIFY2(took.elapsed() < 15000, qPrintable(QString::number(took.elapsed())));
        QVERIFY(session.activate(*window));
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+q")));
        QVERIFY(interactive->waitForFinished(10000));
        QCOMPARE(interactive->exitCode(), 0);
        QCOMPARE(mentions(interactive->readAllStandardError(), fifo.path()), 1);

        const QString file =
            QDir(TestHome::makeFolder(QStringLiteral("files-") + list)).filePath(QStringLiteral("a.pdf"));
        TestHome::writeFile(file, "%PDF-1.4\n");
        const int launched = int(FixtureApps::recordedLaunches(readerID).size());
        took.restart();
        m_forward = start({file}, desktop);
        QProcess* const forward = m_forward.get();
        QVERIFY(forward->waitForFinished(10000));
        QCOMPARE(forward->exitStatus(), QProcess::NormalExit);
        QCOMPARE(forward->exitCode(), 0);
        QVERIFY(FixtureApps::waitForLaunches(readerID, launched + 1, 10000));
        QCOMPARE(FixtureApps::recordedLaunches(readerID).last(), QStringList{file});
        QCOMPARE(mentions(forward->readAllStandardError(), fifo.path()), 1);

        QVERIFY2(!fifo.wasOpened(), "the FIFO was opened as a file");
    }

private:
    std::unique_ptr<QProcess> m_interactive;
    std::unique_ptr<QProcess> m_forward;
};

QUORVALEN_DISPLAY_TEST_MAIN(TestFifoLists)
#include "tst_fifolists.moc"
