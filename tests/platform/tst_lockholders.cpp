// Several processes writing one file (a list of defaults, the routes) under its lock. Each lock has one
// holder whatever step a writer is stopped at and whatever a writer that died left in the lock's place, so no
// write a writer reported done is missing afterwards.
#include "FileLock.h"
#include "FileRouteStore.h"
#include "MimeAppsFile.h"
#include "TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString editorFile = QStringLiteral("org.example.Editor.desktop");
const IntegrityKey key(QByteArray(32, 'k'), false);

// Leaves what a writer that died leaves in the lock's place: "none", "empty" (killed between making its lock
// file and writing its name into it, just now or a minute ago), or "ended" (its lines name a process that has
// ended).
void plantLeftover(const QString& lockPath, const QString& leftover)
{
    if (leftover == u"none")
        return;
    QByteArray lines;
    if (leftover == u"ended") {
        const pid_t ended = ::fork();
        if (ended == 0)
            ::_exit(0);
        QVERIFY(ended > 0 && ::waitpid(ended, nullptr, 0) == ended);
        lines = QByteArray::number(ended) + "\nquorvalen\n" + QSysInfo::machineHostName().toUtf8() + '\n';
    }
    TestHome::writeFile(lockPath, lines);
    if (leftover == u"empty a minute ago") {
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
}

// One writer process, stopped at a step of its locked write until released (see helpers/lock_pause.cpp).
class Writer
{
public:
    Writer(const QString& kind, const QString& file, const QString& name, const QString& pauseAt,
           int count = 1)
        : m_signals(QFileInfo(file).dir().filePath(name))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUORVALEN_LOCK_PAUSE));
        // A sanitized writer (make sanitize) would refuse a library loaded before its runtime.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                                               QStringLiteral(":verify_asan_link_order=0"));
        environment.insert(QStringLiteral("LOCK_PAUSE_DIR"), QFileInfo(file).path());
        environment.insert(QStringLiteral("LOCK_PAUSE_NAME"), name);
        if (!pauseAt.isEmpty())
            environment.insert(QStringLiteral("LOCK_PAUSE_AT"), pauseAt);
        m_process.setProcessEnvironment(environment);
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/locked_writer"),
                        {kind, file, name, QString::number(count)});
    }
    ~Writer()
    {
        release();
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(60000))
            m_process.kill();
    }

    bool has(const char* signal) const { return QFile::exists(m_signals + QLatin1String(signal)); }
    bool hasEnded() { return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(0); }
    // Waits, with a deadline, until the writer is stopped at its step, waits for a lock, or has ended.
    bool settles()
    {
        return QTest::qWaitFor([&] { return has(".paused") || has(".contended") || hasEnded(); }, 60000);
    }
    void release()
    {
        QFile::remove(m_signals + QStringLiteral(".contended"));
        TestHome::writeFile(m_signals + QStringLiteral(".go"), {});
    }
    // What it reported done, and how it ended.
    QStringList finish()
    {
        release();
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(60000))
            return {QStringLiteral("still running")};
        m_errors = QString::fromUtf8(m_process.readAllStandardError()).trimmed();
        QStringList done;
        for (const QByteArray& line : m_process.readAllStandardOutput().split('\n'))
            if (line.startsWith("done "))
                done.append(QString::fromUtf8(line.mid(5)));
        return done;
    }
    bool succeeded() const
    {
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    const QString& errors() const { return m_errors; }

private:
    QString m_signals;
    QProcess m_process;
    QString m_errors;
};

// The types the file holds now with the writers' app.
QStringList heldTypes(const QString& kind, const QString& file, const QStringList& types)
{
    QStringList held;
    if (kind == u"routes") {
        const FileRouteStore routes(file, key);
        for (const QString& type : types)
            if (const auto route = routes.route(type);
                route && route->targetBundleID == u"org.example.Editor")
                held.append(type);
        return held;
    }
    QFile list(file);
    if (!list.open(QIODevice::ReadOnly))
        return held;
    const auto parsed = MimeAppsList::parse(list.readAll(), file);
    if (!parsed)
        return held;
    for (const QString& type : types)
        if (parsed->values(MimeAppsList::defaultApplications, type) == QStringList{editorFile})
            held.append(type);
    return held;
}

// The file the writers write, in a fresh folder, with nothing in it yet: each write replaces it.
QString guardedFile(const QString& kind, const QString& folder)
{
    const QDir dir(TestHome::makeFolder(folder));
    const bool routes = kind == u"routes";
    const QString file =
        dir.filePath(routes ? QStringLiteral("routes.json") : QStringLiteral("mimeapps.list"));
    TestHome::writeFile(file, routes ? QByteArray("[]\n") : QByteArray("[Default Applications]\n"));
    return file;
}

} // namespace

class TestLockHolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first writer stops at one step of its write; the second runs (stopping at a step of its own, or
    // not at all) until it is stopped, waits for the lock, or is done; then the first goes on, and once it is
    // done or waits for the lock, the second. Both writes are done and both are in the file.
    void twoWriters_eachStoppedAtAStep_loseNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("leftover");
        QTest::addColumn<QString>("firstAt");
        QTest::addColumn<QString>("secondAt");
        for (const QString& kind : {QStringLiteral("mimeapps"), QStringLiteral("routes")})
            for (const QString& leftover : {QStringLiteral("none"), QStringLiteral("empty a minute ago")})
                for (const QString& firstAt :
                     {QStringLiteral("lock"), QStringLiteral("unlink"), QStringLiteral("replace")})
                    for (const QString& secondAt : {QString(), QStringLiteral("lock"),
                                                    QStringLiteral("unlink"), QStringLiteral("replace")})
                        QTest::addRow("%s, leftover %s, first at %s, second at %s", qPrintable(kind),
                                      qPrintable(leftover), qPrintable(firstAt),
                                      qPrintable(secondAt.isEmpty() ? QStringLiteral("no step") : secondAt))
                            << kind << leftover << firstAt << secondAt;
    }
    void twoWriters_eachStoppedAtAStep_loseNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, leftover);
        QFETCH(QString, firstAt);
        QFETCH(QString, secondAt);
        const QString file = guardedFile(kind, QStringLiteral("two"));
        plantLeftover(file + QStringLiteral(".lock"), leftover);

        Writer first(kind, file, QStringLiteral("first"), firstAt);
        QVERIFY(first.settles());
        Writer second(kind, file, QStringLiteral("second"), secondAt);
        QVERIFY(second.settles());
        first.release();
        QVERIFY(first.settles());
        second.release();
        const QStringList done = first.finish() + second.finish();

        QVERIFY2(first.succeeded(), qPrintable(first.errors()));
        QVERIFY2(second.succeeded(), qPrintable(second.errors()));
        QCOMPARE(heldTypes(kind, file, done), done);
        QCOMPARE(done.size(), 2);
    }

    // Several writers at once, many writes each, over what a writer that died left in the lock's place: every
    // write is done and in the file, and no writer is told that something that is not a lock file is there.
    void severalWriters_overALeftoverLock_loseNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("leftover");
        for (const QString& kind : {QStringLiteral("mimeapps"), QStringLiteral("routes")})
            for (const QString& leftover : {QStringLiteral("none"), QStringLiteral("empty just now"),
                                            QStringLiteral("empty a minute ago"), QStringLiteral("ended")})
                QTest::addRow("%s, leftover %s", qPrintable(kind), qPrintable(leftover)) << kind << leftover;
    }
    void severalWriters_overALeftoverLock_loseNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, leftover);
        constexpr int writers = 6;
        constexpr int writes = 8;
        const QString file = guardedFile(kind, QStringLiteral("several"));
        plantLeftover(file + QStringLiteral(".lock"), leftover);

        std::vector<std::unique_ptr<Writer>> running;
        for (int i = 0; i < writers; ++i)
            running.push_back(
                std::make_unique<Writer>(kind, file, QStringLiteral("w%1").arg(i), QString(), writes));
        QStringList done;
        for (const auto& writer : running) {
            done += writer->finish();
            QVERIFY2(writer->succeeded(), qPrintable(writer->errors()));
        }
        QCOMPARE(heldTypes(kind, file, done), done);
        QCOMPARE(done.size(), writers * writes);
    }

    // A lock file that a writer that died left behind is taken at once: the next writer does not wait for it
    // to age.
    void leftoverLock_isTakenAtOnce_data()
    {
        QTest::addColumn<QString>("leftover");
        for (const QString& leftover : {QStringLiteral("empty just now"),
                                        QStringLiteral("empty a minute ago"), QStringLiteral("ended")})
            QTest::newRow(qPrintable(leftover)) << leftover;
    }
    void leftoverLock_isTakenAtOnce()
    {
        QFETCH(QString, leftover);
        const QString lockPath = QDir(TestHome::makeFolder(QStringLiteral("leftover")))
                                     .filePath(QStringLiteral("routes.json.lock"));
        plantLeftover(lockPath, leftover);
        {
            const auto lock = FileLock::take(lockPath, 0);
            QVERIFY2(lock, qPrintable(lock ? QString() : lock.error().reason));
        }
        QVERIFY(!QFile::exists(lockPath));
    }
};

QUORVALEN_TEST_MAIN(TestLockHolders)
#include "tst_lockholders.moc"
