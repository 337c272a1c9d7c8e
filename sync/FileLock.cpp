#include "FileLock.h"

#include "FileIdentity.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often a wait looks at the lock again.
constexpr qint64 pollMs = 20;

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

// The holder a lock file names, when it is a process running on this machine.
std::optional<FileLock::Holder> runningHolder(const QString& lockPath)
{
    QFile file(lockPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    bool isNumber = false;
    const qint64 pid = lines.value(0).toLongLong(&isNumber);
    if (!isNumber || pid <= 0)
        return std::nullopt;
    const QString host = QString::fromUtf8(lines.value(2));
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return std::nullopt;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return std::nullopt;
    return FileLock::Holder{pid, QString::fromUtf8(lines.value(1))};
}

enum class Attempt
{
    Taken,
    Held,
    NotALock,
    Again,
    Refused
};

struct Outcome
{
    Attempt attempt;
    int descriptor = -1;
    int error = 0;
};

// One look at the lock. The kernel's lock on the file is the only sign of a holder, and it is taken on the
// very file that the path names at the moment it is taken: a file that was unlinked, or replaced by a new
// lock, between opening and locking is let go and the path is looked at again. A holder unlinks its file only
// while it still holds it, so a file that is locked and still at the path is held by its locker alone.
Outcome tryOnce(const QByteArray& path)
{
    struct stat before
    {};
    // Anything but a file in the lock's place would look like a lock that is never released.
    if (::lstat(path.constData(), &before) == 0 && !S_ISREG(before.st_mode))
        return {Attempt::NotALock};
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Something else took the lock's place since the look: the next look says what it is.
        if (errno == ELOOP || errno == EISDIR || errno == ENXIO)
            return {Attempt::Again};
        return {Attempt::Refused, -1, errno};
    }
    struct stat opened
    {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return {Attempt::Again};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK || error == EINTR)
            return {Attempt::Held};
        return {Attempt::Refused, -1, error};
    }
    struct stat now
    {};
    if (::lstat(path.constData(), &now) != 0 || !sameFile(now, opened)) {
        ::close(fd);
        return {Attempt::Again};
    }
    return {Attempt::Taken, fd};
}

} // namespace

FileLock::FileLock(QByteArray path, int descriptor)
    : m_path(std::move(path))
    , m_descriptor(descriptor)
{}

FileLock::FileLock(FileLock&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_descriptor(std::exchange(other.m_descriptor, -1))
{}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_descriptor = std::exchange(other.m_descriptor, -1);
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
    ::unlink(m_path.constData());
    ::close(std::exchange(m_descriptor, -1));
}

std::expected<FileLock, FileLock::Refusal> FileLock::take(const QString& lockPath, int timeoutMs)
{
    const QByteArray encoded = QFile::encodeName(lockPath);
    const auto folderRefuses = [](int error) {
        return std::unexpected(Refusal{false, qt_error_string(error), {}});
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
            const QByteArray lines = holderLines();
            if (::ftruncate(outcome.descriptor, 0) != 0)
                return folderRefuses(errno);
            const ssize_t written = ::pwrite(outcome.descriptor, lines.constData(), size_t(lines.size()), 0);
            if (written != ssize_t(lines.size()))
                return folderRefuses(written < 0 ? errno : ENOSPC);
            return lock;
        }
        case Attempt::NotALock:
            return std::unexpected(
                Refusal{false, QStringLiteral("something that is not a lock file is in its place"), {}});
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
        Refusal{true, QStringLiteral("another process holds it"), runningHolder(lockPath)});
}

QString FileLock::Refusal::sentence(const QString& lockPath, const QString& holder) const
{
    if (heldByAnother)
        return holder + QStringLiteral(" holds its lock");
    return QStringLiteral("its lock file %1 could not be created (%2)")
        .arg(QFileInfo(lockPath).fileName(), reason);
}
