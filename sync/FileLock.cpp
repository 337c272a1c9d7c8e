#include "FileLock.h"

#include "FileIdentity.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often a wait looks at the lock again.
constexpr qint64 pollMs = 20;

// A lock's lines are a few short ones (process id, program, host, and the two ids QLockFile adds): a file of
// more is something else.
constexpr qsizetype maxLinesBytes = 1024;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The lock file as it is now: a holder that keeps its lock leaves it as it is.
std::optional<FileIdentity> identityOf(const QByteArray& path)
{
    struct stat info
    {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileIdentity::of(info);
}

// The locks whose holders kept them through a whole wait, by lock path, as they were then.
class WaitedOut
{
public:
    static WaitedOut& shared()
    {
        static WaitedOut waitedOut;
        return waitedOut;
    }
    bool isStill(const QString& lockPath, const QByteArray& encoded)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_locks.constFind(lockPath);
        return found != m_locks.constEnd() && identityOf(encoded) == *found;
    }
    void note(const QString& lockPath, const FileIdentity& identity)
    {
        std::lock_guard lock(m_mutex);
        m_locks.insert(lockPath, identity);
    }
    void forget(const QString& lockPath)
    {
        std::lock_guard lock(m_mutex);
        m_locks.remove(lockPath);
    }

private:
    std::mutex m_mutex;
    QHash<QString, FileIdentity> m_locks;
};

// What a holder writes into its lock file, in the lines QLockFile writes too (process id, program, host), so
// either can name the other's holder.
QByteArray holderLines()
{
    const QString program = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
    return QByteArray::number(qint64(::getpid())) + '\n' + program.toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}

// What the open file holds, up to one byte more than a lock's lines may have.
std::optional<QByteArray> readLines(int descriptor)
{
    QByteArray bytes(maxLinesBytes + 1, Qt::Uninitialized);
    qsizetype read = 0;
    while (read < bytes.size()) {
        const ssize_t piece =
            ::pread(descriptor, bytes.data() + read, size_t(bytes.size() - read), off_t(read));
        if (piece < 0 && errno == EINTR)
            continue;
        if (piece < 0)
            return std::nullopt;
        if (piece == 0)
            break;
        read += piece;
    }
    bytes.truncate(read);
    return bytes;
}

// Whether a file in the lock's place is one a lock made: this name alone (a hard link shares its bytes with
// a file that has other names), and nothing in it, as a holder killed before it wrote its lines leaves it, or
// a holder's lines, which start with its process id.
bool isLockFile(int descriptor, const struct stat& info)
{
    if (info.st_nlink != 1)
        return false;
    const auto bytes = readLines(descriptor);
    if (!bytes || bytes->size() > maxLinesBytes)
        return false;
    if (bytes->isEmpty())
        return true;
    const qsizetype end = bytes->indexOf('\n');
    const QByteArrayView pid = QByteArrayView(*bytes).first(end < 0 ? bytes->size() : end);
    return !pid.isEmpty() && std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What a file in the lock's place that `isLockFile` refused is, for the user to read.
QString notALock(const struct stat& info)
{
    return info.st_nlink != 1 ? QStringLiteral("a hard link to a file that has other names")
                              : QStringLiteral("a file that no lock made");
}

// The holder a lock file names, when it is a process running on this machine. Only a file is read, without
// waiting: anything else in the lock's place (a FIFO, a device) could keep an open or a read waiting for
// good.
std::optional<FileLock::Holder> runningHolder(const QByteArray& path)
{
    struct stat info
    {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode))
        bytes = readLines(descriptor);
    ::close(descriptor);
    if (!bytes)
        return std::nullopt;
    const QList<QByteArray> lines = bytes->split('\n');
    bool isNumber = false;
    const qint64 pid = lines.value(0).toLongLong(&isNumber);
    // A number beyond any process id, cut to a process id's width, would name another process or all of them.
    if (!isNumber || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    const QString host = QString::fromUtf8(lines.value(2));
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return std::nullopt;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return std::nullopt;
    return FileLock::Holder{pid, QString::fromUtf8(lines.value(1))};
}

// Removes the lock file only while the path still names the file `held` is open on. A holder that another
// program's deletion left with a file of no name must not remove the lock that another writer has made since.
void removeIfStill(const QByteArray& path, int held)
{
    struct stat mine
    {};
    struct stat there
    {};
    if (::fstat(held, &mine) == 0 && ::lstat(path.constData(), &there) == 0 && sameFile(mine, there))
        ::unlink(path.constData());
}

QString userName(uid_t user)
{
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, 4096> buffer{};
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("user %1").arg(user);
}

enum class Attempt
{
    Taken,
    Held,
    NotALock,
    Again,
    Refused,
    // Another user's lock file that this user may not write nor take over.
    Foreign
};

struct Outcome
{
    Attempt attempt;
    int descriptor = -1;
    int error = 0;
    // Taken: the file was made by this look, and holds nothing yet.
    bool made = false;
    // Foreign: its owner, and whether this user may not even read it.
    uid_t owner = 0;
    bool unreadable = false;
    // NotALock: what is in the lock's place, when it is a file or a link; empty for anything else.
    QString inItsPlace = {};
};

Outcome notALockOutcome(const QString& inItsPlace = {})
{
    return {Attempt::NotALock, -1, 0, false, 0, false, inItsPlace};
}

Outcome foreign(const struct stat& info, bool unreadable)
{
    return {Attempt::Foreign, -1, 0, false, info.st_uid, unreadable};
}

// Removes a lock file that no process holds, open on `descriptor` (for reading only: this user may not write
// it), as anyone who may change the folder may.
Outcome removeAbandoned(const QByteArray& path, int descriptor)
{
    struct stat opened
    {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode))
        return {Attempt::Again};
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK || error == EINTR)
            return {Attempt::Held};
        return {Attempt::Refused, -1, error};
    }
    struct stat now
    {};
    if (::lstat(path.constData(), &now) != 0 || !sameFile(now, opened))
        return {Attempt::Again};
    if (!isLockFile(descriptor, now))
        return notALockOutcome(notALock(now));
    if (::unlink(path.constData()) == 0)
        return {Attempt::Again};
    const int error = errno;
    if ((error == EACCES || error == EPERM) && now.st_uid != ::geteuid())
        return foreign(now, false);
    return {Attempt::Refused, -1, error};
}

// A lock file this user may not write, as another user leaves it (root, after a run with sudo). When no
// process holds it, it is removed, and the next look makes a lock file of this user's own. One this user may
// not even read may be held by a process of its owner's: it is left alone.
Outcome takeOver(const QByteArray& path)
{
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0) {
        const Outcome outcome = removeAbandoned(path, descriptor);
        ::close(descriptor);
        return outcome;
    }
    const int error = errno;
    if (error != EACCES && error != EPERM)
        return {Attempt::Again};
    struct stat info
    {};
    if (::lstat(path.constData(), &info) == 0 && info.st_uid != ::geteuid())
        return foreign(info, true);
    return {Attempt::Refused, -1, error};
}

// One look at the lock. The kernel's lock on the file is the only sign of a holder, and it is taken on the
// very file that the path names at the moment it is taken: a file that was unlinked, or replaced by a new
// lock, between opening and locking is let go and the path is looked at again. A holder unlinks its file only
// while it still holds it and the path still names it, so a file that is locked and still at the path is held
// by its locker alone.
Outcome tryOnce(const QByteArray& path)
{
    struct stat before
    {};
    const bool exists = ::lstat(path.constData(), &before) == 0;
    // Anything but a file in the lock's place would look like a lock that is never released.
    if (exists && S_ISLNK(before.st_mode))
        return notALockOutcome(QStringLiteral("a symbolic link"));
    if (exists && !S_ISREG(before.st_mode))
        return notALockOutcome();
    // A lock file is made anew where there is none; one that is there already is opened as it is, and written
    // into only once it shows to be a lock's.
    constexpr int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int descriptor =
        exists ? ::open(path.constData(), flags) : ::open(path.constData(), flags | O_CREAT | O_EXCL, 0644);
    if (descriptor < 0) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM))
            return takeOver(path);
        // Something else took the lock's place, or left it, since the look: the next look says what it is.
        if (error == EEXIST || error == ELOOP || error == EISDIR || error == ENXIO ||
            (exists && error == ENOENT))
            return {Attempt::Again};
        return {Attempt::Refused, -1, error};
    }
    struct stat opened
    {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(descriptor);
        return {Attempt::Again};
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK || error == EINTR)
            return {Attempt::Held};
        return {Attempt::Refused, -1, error};
    }
    struct stat now
    {};
    if (::lstat(path.constData(), &now) != 0 || !sameFile(now, opened)) {
        ::close(descriptor);
        return {Attempt::Again};
    }
    if (exists && !isLockFile(descriptor, now)) {
        ::close(descriptor);
        return notALockOutcome(notALock(now));
    }
    return {Attempt::Taken, descriptor, 0, !exists};
}

} // namespace

FileLock::FileLock(QByteArray path, int descriptor)
    : m_path(std::move(path))
    , m_descriptor(descriptor)
{}

FileLock::FileLock(FileLock&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_lines(std::move(other.m_lines))
{}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_lines = std::move(other.m_lines);
    }
    return *this;
}

FileLock::~FileLock()
{
    release();
}

void FileLock::release()
{
    if (m_descriptor < 0)
        return;
    // Unlinked while still held, so the path never names a file that another process has just locked.
    removeIfStill(m_path, m_descriptor);
    ::close(std::exchange(m_descriptor, -1));
}

std::expected<FileLock, FileLock::Refusal> FileLock::take(const QString& lockPath, int timeoutMs)
{
    const QByteArray encoded = QFile::encodeName(lockPath);
    const auto folderRefuses = [](int error) {
        return std::unexpected(Refusal{false, qt_error_string(error), {}, {}});
    };
    // A holder that kept the lock through a whole wait is not waited for again while it keeps it: a change
    // of many files waits for it once.
    QDeadlineTimer deadline(WaitedOut::shared().isStill(lockPath, encoded) ? 0 : timeoutMs);
    int looksAgain = 100;
    for (;;) {
        const Outcome outcome = tryOnce(encoded);
        switch (outcome.attempt) {
        case Attempt::Taken: {
            WaitedOut::shared().forget(lockPath);
            FileLock lock(encoded, outcome.descriptor);
            // Lines a holder that ended before its release left behind give way to this holder's.
            if (!outcome.made && ::ftruncate(outcome.descriptor, 0) != 0)
                return folderRefuses(errno);
            const QByteArray lines = holderLines();
            const ssize_t written = ::pwrite(outcome.descriptor, lines.constData(), size_t(lines.size()), 0);
            if (written != ssize_t(lines.size()))
                return folderRefuses(written < 0 ? errno : ENOSPC);
            lock.m_lines = lines;
            return lock;
        }
        case Attempt::NotALock: {
            Refusal refusal{
                false, QStringLiteral("something that is not a lock file is in its place"), {}, {}};
            if (!outcome.inItsPlace.isEmpty())
                refusal.inItsPlace = outcome.inItsPlace;
            return std::unexpected(refusal);
        }
        case Attempt::Foreign:
            return std::unexpected(Refusal{
                false,
                outcome.unreadable ? QStringLiteral("this user may not read it to see whether it is held")
                                   : QStringLiteral("this user may not remove it"),
                {},
                userName(outcome.owner)});
        case Attempt::Refused:
            return folderRefuses(outcome.error);
        case Attempt::Again:
            // Another writer's lock came or went between two looks: look again at once, also past the
            // deadline for a while, as nothing was waited for.
            if (--looksAgain > 0 || !deadline.hasExpired())
                continue;
            break;
        case Attempt::Held:
            break;
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(std::clamp<qint64>(deadline.remainingTime(), 1, pollMs));
    }
    if (const auto identity = identityOf(encoded))
        WaitedOut::shared().note(lockPath, *identity);
    return std::unexpected(
        Refusal{true, QStringLiteral("another process holds it"), runningHolder(encoded), {}});
}

bool FileLock::isStillHeld() const
{
    struct stat mine
    {};
    struct stat there
    {};
    if (m_descriptor < 0 || ::fstat(m_descriptor, &mine) != 0 || ::lstat(m_path.constData(), &there) != 0 ||
        !sameFile(mine, there))
        return false;
    const auto lines = readLines(m_descriptor);
    return lines && *lines == m_lines;
}

QString FileLock::lostAgainAndAgain(const QString& lockPath)
{
    return QStringLiteral("its lock file %1 was removed while it was held, again and again")
        .arg(QFileInfo(lockPath).fileName());
}

QString FileLock::Refusal::sentence(const QString& lockPath, const QString& holder) const
{
    if (heldByAnother)
        return holder + QStringLiteral(" holds its lock");
    const QString name = QFileInfo(lockPath).fileName();
    if (inItsPlace)
        return QStringLiteral("%1 is %2, not its lock file").arg(name, *inItsPlace);
    if (owner)
        return QStringLiteral("its lock file %1 belongs to %2, and %3. %4")
            .arg(name, *owner, reason, remedy(lockPath));
    return QStringLiteral("its lock file %1 could not be created (%2)").arg(name, reason);
}

QString FileLock::Refusal::remedy(const QString& lockPath) const
{
    QString quoted = lockPath;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return QStringLiteral("Once no program run as %1 is using it, remove it (for example: sudo rm '%2').")
        .arg(owner.value_or(QString()), quoted);
}
