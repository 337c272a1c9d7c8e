// Several processes writing one file (a list of defaults, the routes, the settings) under its lock. Each lock
// has one holder whatever step a writer is stopped at and whatever a writer that died left in the lock's
// place, so no write a writer reported done is missing afterwards.
#include "FileLock.h"
#include "FileRouteStore.h"
#include "FileSystemFaults.h"
#include "JsonUserDefaults.h"
#include "MimeAppsFile.h"
#include "TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// Who runs a writer: the test's own user, that user bound by other users' files and folders as an ordinary
// user is (see FileSystemFaults::becomeOrdinaryUser), or that user on another machine that shares the folder
// but not its locks (see helpers/lock_pause.cpp).
enum class RunAs
{
    Self,
    OrdinaryUser,
    AnotherMachine
};

// One writer process, stopped at a step of its locked write until released (see helpers/lock_pause.cpp).
class Writer
{
public:
    Writer(const QString& kind, const QString& file, const QString& name, const QString& pauseAt,
           int count = 1, RunAs runAs = RunAs::Self)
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
        if (runAs == RunAs::AnotherMachine)
            environment.insert(QStringLiteral("LOCK_PAUSE_UNSHARED_LOCKS"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        if (runAs == RunAs::OrdinaryUser)
            m_process.setChildProcessModifier(FileSystemFaults::becomeOrdinaryUser);
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/locked_writer"),
                        {kind, file, name, QString::number(count)});
    }
    ~Writer()
    {
        release();
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(60000))
            m_process.kill();
    }

    qint64 pid() const { return m_process.processId(); }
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
    if (kind == u"settings") {
        const JsonUserDefaults settings(file);
        for (const QString& type : types)
            if (settings.value(type) == QVariant(QStringLiteral("org.example.Editor")))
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

// Every file written under a lock here: a list of defaults, the routes, the settings.
const QStringList everyKind{QStringLiteral("mimeapps"), QStringLiteral("routes"), QStringLiteral("settings")};

// One row for each of them.
void addRowForEveryKind()
{
    QTest::addColumn<QString>("kind");
    for (const QString& kind : everyKind)
        QTest::newRow(qPrintable(kind)) << kind;
}

// The file the writers write, in a fresh folder, with nothing in it yet: each write replaces it.
QString guardedFile(const QString& kind, const QString& folder)
{
    const QDir dir(TestHome::makeFolder(folder));
    if (kind == u"routes") {
        const QString file = dir.filePath(QStringLiteral("routes.json"));
        TestHome::writeFile(file, "[]\n");
        return file;
    }
    if (kind == u"settings") {
        const QString file = dir.filePath(QStringLiteral("settings.json"));
        TestHome::writeFile(file, "{}\n");
        return file;
    }
    const QString file = dir.filePath(QStringLiteral("mimeapps.list"));
    TestHome::writeFile(file, "[Default Applications]\n");
    return file;
}

// The file a path names now, by its inode; 0 when there is none.
ino_t inodeOf(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How a sentence names the user a file belongs to.
QString userName(uid_t user)
{
    if (const passwd* entry = ::getpwuid(user))
        return QString::fromLocal8Bit(entry->pw_name);
    return QStringLiteral("user %1").arg(user);
}

// The lock file of a list, as a writer that refuses to change the list names it.
QString refusal(const QString& file, const QString& why)
{
    return QStringLiteral("%1 was left unchanged: its lock file %2.lock ").arg(file, file) + why;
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

    // A lock file another user left (root, after a run with sudo) that no process holds: in the user's own
    // folder it is taken over as any lock a writer left; where the user may not remove it, or may not read it
    // to see whether a process holds it, the file is left as it was and the sentence names the lock file, its
    // owner and what to do.
    void anotherUsersLeftoverLock_isTakenOverWhereTheUserMayRemoveIt_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("why"); // empty: taken over
        const QString mayNotRemove = QStringLiteral("this user may not remove it");
        for (const QString& kind : {QStringLiteral("mimeapps"), QStringLiteral("routes")}) {
            QTest::addRow("%s, readable, in the user's own folder", qPrintable(kind))
                << kind << QStringLiteral("own folder") << QString();
            QTest::addRow("%s, in a shared folder that keeps each user's files", qPrintable(kind))
                << kind << QStringLiteral("sticky folder") << mayNotRemove;
        }
        QTest::newRow("mimeapps, unreadable, in the user's own folder")
            << QStringLiteral("mimeapps") << QStringLiteral("unreadable")
            << QStringLiteral("this user may not read it to see whether it is held");
    }
    void anotherUsersLeftoverLock_isTakenOverWhereTheUserMayRemoveIt()
    {
        QFETCH(QString, kind);
        QFETCH(QString, place);
        QFETCH(QString, why);
        if (const auto whyNot = FileSystemFaults::whyNoOrdinaryUser())
            QSKIP(qPrintable(*whyNot));
        constexpr uid_t anotherUser = 4321;
        const QString file = guardedFile(kind, QStringLiteral("another-user"));
        const QString lockPath = file + QStringLiteral(".lock");
        const QByteArray encodedLock = QFile::encodeName(lockPath);
        plantLeftover(lockPath, QStringLiteral("ended"));
        QCOMPARE(::chown(encodedLock.constData(), anotherUser, anotherUser), 0);
        if (place == u"sticky folder") {
            // Like /tmp: everybody may add files, and only a file's owner or the folder's may remove one.
            const QByteArray folder = QFile::encodeName(QFileInfo(file).path());
            QCOMPARE(::chown(folder.constData(), anotherUser, anotherUser), 0);
            QCOMPARE(::chmod(folder.constData(), 01777), 0);
        } else if (place == u"unreadable") {
            QCOMPARE(::chmod(encodedLock.constData(), 0600), 0);
        }
        const QByteArray before = contents(file);

        Writer writer(kind, file, QStringLiteral("writer"), QString(), 1, RunAs::OrdinaryUser);
        const QStringList done = writer.finish();

        if (why.isEmpty()) {
            QVERIFY2(writer.succeeded(), qPrintable(writer.errors()));
            QCOMPARE(done.size(), 1);
            QCOMPARE(heldTypes(kind, file, done), done);
            QVERIFY(!QFile::exists(lockPath));
            return;
        }
        const QString owner = userName(anotherUser);
        const QString named = QStringLiteral("belongs to %1, and %2. Once no program run as %1 is using it, "
                                             "remove it (for example: sudo rm '%3').")
                                  .arg(owner, why, lockPath);
        // The list's editor says what it left unchanged; the route store names the file it could not save
        // (after its own log line).
        QCOMPARE(writer.errors().section(u'\n', -1),
                 kind == u"mimeapps" ? refusal(file, named)
                                     : file + QStringLiteral(" its lock file routes.json.lock ") + named);
        QVERIFY(!writer.succeeded());
        QCOMPARE(contents(file), before);
        QVERIFY(QFile::exists(lockPath));
    }

    // Another program deleted the lock file while the first writer held it, and a second writer made and took
    // a new one. Before it replaces the file, the first sees that the lock file at the path is no longer its
    // own: it takes the lock again, waiting for the second, and writes on top of what the second wrote. Its
    // release leaves the second's lock in place, so a third waits for it too. No write reported done is lost.
    void lockFileDeletedWhileHeld_isTakenAgainBeforeTheWrite_data() { addRowForEveryKind(); }
    void lockFileDeletedWhileHeld_isTakenAgainBeforeTheWrite()
    {
        QFETCH(QString, kind);
        const QString file = guardedFile(kind, QStringLiteral("deleted-lock"));
        const QString lockPath = file + QStringLiteral(".lock");

        Writer first(kind, file, QStringLiteral("first"), QStringLiteral("flush"));
        QVERIFY(first.settles());
        QVERIFY(first.has(".paused"));
        QVERIFY(QFile::remove(lockPath));
        Writer second(kind, file, QStringLiteral("second"), QStringLiteral("flush"));
        QVERIFY(second.settles());
        QVERIFY(second.has(".paused"));
        const ino_t secondsLock = inodeOf(lockPath);
        QVERIFY(secondsLock != 0);

        first.release();
        QVERIFY2(QTest::qWaitFor([&] { return first.has(".contended") || first.hasEnded(); }, 60000),
                 "the first writer neither waited for the lock nor ended");
        QVERIFY2(first.has(".contended"), "the first writer wrote without the lock");
        QCOMPARE(inodeOf(lockPath), secondsLock);
        Writer third(kind, file, QStringLiteral("third"), QString());
        QVERIFY(third.settles());
        QVERIFY(third.has(".contended"));
        QVERIFY(!third.hasEnded());

        QStringList done = second.finish();
        done += first.finish();
        done += third.finish();
        QVERIFY2(first.succeeded(), qPrintable(first.errors()));
        QVERIFY2(second.succeeded(), qPrintable(second.errors()));
        QVERIFY2(third.succeeded(), qPrintable(third.errors()));
        QCOMPARE(heldTypes(kind, file, done), done);
        QCOMPARE(done.size(), 3);
    }

    // A writer on another machine that shares the folder, but not its locks, sees no holder: it takes the
    // lock file the first writer holds, writes its own lines into it and saves. Before it replaces the file,
    // the first sees that the lock file it holds names another holder now: it takes the lock again and writes
    // on top of what the other wrote. No write reported done is lost.
    void lockFileTakenByAnotherHolderWhileHeld_isTakenAgainBeforeTheWrite_data() { addRowForEveryKind(); }
    void lockFileTakenByAnotherHolderWhileHeld_isTakenAgainBeforeTheWrite()
    {
        QFETCH(QString, kind);
        const QString file = guardedFile(kind, QStringLiteral("taken-lock"));
        const QString lockPath = file + QStringLiteral(".lock");

        Writer first(kind, file, QStringLiteral("first"), QStringLiteral("flush"));
        QVERIFY(first.settles());
        QVERIFY(first.has(".paused"));
        const ino_t firstsLock = inodeOf(lockPath);
        QVERIFY(firstsLock != 0);
        // Stopped as it lets its lock go, after its write.
        Writer other(kind, file, QStringLiteral("other"), QStringLiteral("unlink"), 1, RunAs::AnotherMachine);
        QVERIFY(other.settles());
        QVERIFY(other.has(".paused"));
        QCOMPARE(inodeOf(lockPath), firstsLock);
        QVERIFY(contents(lockPath).startsWith(QByteArray::number(other.pid()) + '\n'));

        QStringList done = first.finish();
        QVERIFY2(first.succeeded(), qPrintable(first.errors()));
        done += other.finish();
        QVERIFY2(other.succeeded(), qPrintable(other.errors()));
        QCOMPARE(heldTypes(kind, file, done), done);
        QCOMPARE(done.size(), 2);
    }

    // A writer that waited out another's lock reads the holder the lock file names; a FIFO that took the lock
    // file's place by then does not stop it: it ends with its sentence.
    void fifoInTheLocksPlace_doesNotHangAWaitingWriter()
    {
        const QString file = guardedFile(QStringLiteral("mimeapps"), QStringLiteral("fifo"));
        const QString lockPath = file + QStringLiteral(".lock");
        Writer holder(QStringLiteral("mimeapps"), file, QStringLiteral("holder"), QStringLiteral("replace"));
        QVERIFY(holder.settles());
        QVERIFY(holder.has(".paused"));
        Writer waiting(QStringLiteral("mimeapps"), file, QStringLiteral("waiting"), QStringLiteral("read"));
        QVERIFY(QTest::qWaitFor([&] { return waiting.has(".paused") || waiting.hasEnded(); }, 60000));
        QVERIFY(waiting.has(".paused"));

        QVERIFY(QFile::remove(lockPath));
        QCOMPARE(::mkfifo(QFile::encodeName(lockPath).constData(), 0644), 0);
        waiting.release();
        QVERIFY(QTest::qWaitFor([&] { return waiting.hasEnded(); }, 10000));
        waiting.finish();
        QCOMPARE(waiting.errors(),
                 refusal(file, QStringLiteral("is held, and names no program running here.")));

        QVERIFY(QFile::remove(lockPath));
        holder.finish();
        QVERIFY2(holder.succeeded(), qPrintable(holder.errors()));
    }

    // A file in the lock file's place that has other names (a hard link to a file of the user's), a symbolic
    // link, or a file that no lock made is never written into: the write is refused, the sentence says what
    // is there, and the file keeps its bytes. The list's editor says what it left unchanged; the route store
    // names the file it could not save; the settings log it.
    void fileThatIsNoLock_isNeverWrittenInto_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("what");
        const QString hardLink = QStringLiteral("a hard link to a file that has other names");
        const QString symlink = QStringLiteral("a symbolic link");
        for (const QString& kind : everyKind) {
            QTest::addRow("%s, a hard link to notes", qPrintable(kind))
                << kind << QStringLiteral("hard link") << QByteArray("Shopping: milk\n") << hardLink;
            QTest::addRow("%s, a hard link to an empty file", qPrintable(kind))
                << kind << QStringLiteral("hard link") << QByteArray() << hardLink;
            QTest::addRow("%s, a symbolic link to notes", qPrintable(kind))
                << kind << QStringLiteral("symbolic link") << QByteArray("Shopping: milk\n") << symlink;
            QTest::addRow("%s, a symbolic link to an empty file", qPrintable(kind))
                << kind << QStringLiteral("symbolic link") << QByteArray() << symlink;
            QTest::addRow("%s, notes moved into its place", qPrintable(kind))
                << kind << QString() << QByteArray("Shopping: milk\n")
                << QStringLiteral("a file that no lock made");
        }
    }
    void fileThatIsNoLock_isNeverWrittenInto()
    {
        QFETCH(QString, kind);
        QFETCH(QString, other);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, what);
        const QString file = guardedFile(kind, QStringLiteral("no-lock"));
        const QString lockPath = file + QStringLiteral(".lock");
        const QString notes = QFileInfo(file).dir().filePath(QStringLiteral("notes.txt"));
        QFile::remove(lockPath);
        TestHome::writeFile(other.isEmpty() ? lockPath : notes, bytes);
        const QByteArray target = QFile::encodeName(notes);
        if (other == u"hard link")
            QCOMPARE(::link(target.constData(), QFile::encodeName(lockPath).constData()), 0);
        else if (other == u"symbolic link")
            QCOMPARE(::symlink(target.constData(), QFile::encodeName(lockPath).constData()), 0);
        const QByteArray before = contents(file);

        Writer writer(kind, file, QStringLiteral("writer"), QString());
        writer.finish();

        const QString sentence =
            QStringLiteral("%1 is %2, not its lock file").arg(QFileInfo(lockPath).fileName(), what);
        if (kind == u"mimeapps")
            QCOMPARE(writer.errors(),
                     QStringLiteral("%1 was left unchanged: %2 is %3, not its lock file. Once that is moved "
                                    "away, its lock can be taken.")
                         .arg(file, lockPath, what));
        else if (kind == u"routes")
            QCOMPARE(writer.errors().section(u'\n', -1), file + u' ' + sentence);
        else
            QCOMPARE(writer.errors(), QStringLiteral("Could not save settings.json: ") + sentence);
        QVERIFY(!writer.succeeded());
        QCOMPARE(QFileInfo(lockPath).isSymLink(), other == u"symbolic link");
        QCOMPARE(contents(lockPath), bytes);
        if (!other.isEmpty())
            QCOMPARE(contents(notes), bytes);
        QCOMPARE(contents(file), before);
    }

    // A lock file whose holder's process id is beyond any process id names no holder, even where the number
    // cut to a process id's width is a running process (this one, or -1: every process).
    void holderBeyondAnyProcessId_isNotNamed_data()
    {
        QTest::addColumn<qint64>("pid");
        QTest::newRow("2^32 + this process") << (qint64(1) << 32) + ::getpid();
        QTest::newRow("2^32 - 1") << (qint64(1) << 32) - 1;
    }
    void holderBeyondAnyProcessId_isNotNamed()
    {
        QFETCH(qint64, pid);
        const QByteArray lockPath = QFile::encodeName(
            QDir(TestHome::makeFolder(QStringLiteral("pid"))).filePath(QStringLiteral("routes.json.lock")));
        const int held = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(held >= 0);
        const QByteArray lines =
            QByteArray::number(pid) + "\nimpostor\n" + QSysInfo::machineHostName().toUtf8() + '\n';
        const bool planted = ::write(held, lines.constData(), size_t(lines.size())) == lines.size() &&
                             ::flock(held, LOCK_EX | LOCK_NB) == 0;
        const auto lock = FileLock::take(QFile::decodeName(lockPath), 0);
        ::close(held);
        QVERIFY(planted);
        QVERIFY(!lock);
        QVERIFY(lock.error().heldByAnother);
        QCOMPARE(lock.error().holder, std::nullopt);
    }
};

QUORVALEN_TEST_MAIN(TestLockHolders)
#include "tst_lockholders.moc"
