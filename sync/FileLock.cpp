#include "FileLock.h"

#include "FileIdentity.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often a wait looks at the lock again.
constexpr qint64 pollMs = 20;

bool isRegularFile(const QByteArray& path)
{
    struct stat info
    {};
    return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isOccupied(const QByteArray& path)
{
    struct stat info
    {};
    return ::lstat(path.constData(), &info) == 0;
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

// A writer that ended between making the lock file and writing its name into it left the file empty; once it
// is older than a moment, nobody is about to fill it in. A time in the future counts as old, as a clock that
// was set back cannot make a lock young for ever.
bool isAbandoned(const QByteArray& path)
{
    struct stat info
    {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0)
        return false;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 ageMs = qint64(now.tv_sec - info.st_mtim.tv_sec) * 1000 +
                         (qint64(now.tv_nsec) - qint64(info.st_mtim.tv_nsec)) / 1000000;
    return std::abs(ageMs) >= FileLock::abandonedAfterMs;
}

// The holder the lock file names, when it is a process running on this machine.
std::optional<FileLock::Holder> runningHolder(const QLockFile& lock)
{
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock.getLockInfo(&pid, &host, &program) || pid <= 0)
        return std::nullopt;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return std::nullopt;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return std::nullopt;
    return FileLock::Holder{pid, program};
}

} // namespace

std::expected<std::unique_ptr<QLockFile>, FileLock::Refusal>
FileLock::take(const QString& lockPath, int timeoutMs, int staleLockTimeMs)
{
    const QByteArray encoded = QFile::encodeName(lockPath);
    const auto notALock = [] {
        return std::unexpected(
            Refusal{false, QStringLiteral("something that is not a lock file is in its place"), {}});
    };
    // Anything else in the lock's place would look like a lock that is never released.
    if (isOccupied(encoded) && !isRegularFile(encoded))
        return notALock();
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(staleLockTimeMs);
    // A holder that kept the lock through a whole wait is not waited for again while it keeps it: a change
    // of many files waits for it once.
    QDeadlineTimer deadline(WaitedOut::shared().isStill(lockPath, encoded) ? 0 : timeoutMs);
    for (;;) {
        if (lock->tryLock(0)) {
            WaitedOut::shared().forget(lockPath);
            return lock;
        }
        if (lock->error() != QLockFile::LockFailedError)
            break;
        // Taken over only where no live holder has it locked (Qt's holders lock the file itself too).
        if (isAbandoned(encoded) && lock->removeStaleLockFile())
            continue;
        if (deadline.hasExpired())
            break;
        QThread::msleep(std::clamp<qint64>(deadline.remainingTime(), 1, pollMs));
    }
    if (lock->error() == QLockFile::LockFailedError) {
        if (const auto identity = identityOf(encoded)) {
            WaitedOut::shared().note(lockPath, *identity);
            return std::unexpected(
                Refusal{true, QStringLiteral("another process holds it"), runningHolder(*lock)});
        }
        if (isOccupied(encoded))
            return notALock();
    }
    return std::unexpected(Refusal{false, folderRefusal(QFileInfo(lockPath).path()), {}});
}

QString FileLock::folderRefusal(const QString& folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    struct stat info
    {};
    if (::stat(encoded.constData(), &info) != 0)
        return qt_error_string(errno);
    if (!S_ISDIR(info.st_mode))
        return qt_error_string(ENOTDIR);
    const QByteArray probe =
        encoded + "/.quorvalen-probe-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return qt_error_string(errno);
    // A lock file holds a few lines: a full disk refuses their first byte.
    const QByteArray lines(256, '\n');
    const ssize_t written = ::write(fd, lines.constData(), size_t(lines.size()));
    const int error = written == ssize_t(lines.size()) ? 0 : (written < 0 ? errno : ENOSPC);
    ::close(fd);
    ::unlink(probe.constData());
    return error != 0 ? qt_error_string(error) : QStringLiteral("the file system refused it");
}

QString FileLock::Refusal::sentence(const QString& lockPath, const QString& holder) const
{
    if (heldByAnother)
        return holder + QStringLiteral(" holds its lock");
    return QStringLiteral("its lock file %1 could not be created (%2)")
        .arg(QFileInfo(lockPath).fileName(), reason);
}
