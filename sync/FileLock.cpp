#include "FileLock.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

} // namespace

std::expected<std::unique_ptr<QLockFile>, FileLock::Refusal>
FileLock::take(const QString& lockPath, int timeoutMs, int staleLockTimeMs)
{
    const QByteArray encoded = QFile::encodeName(lockPath);
    const auto notALock = [] {
        return std::unexpected(
            Refusal{false, QStringLiteral("something that is not a lock file is in its place")});
    };
    // Anything else in the lock's place would look like a lock that is never released.
    if (isOccupied(encoded) && !isRegularFile(encoded))
        return notALock();
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(staleLockTimeMs);
    if (lock->tryLock(timeoutMs))
        return lock;
    if (lock->error() == QLockFile::LockFailedError) {
        if (isRegularFile(encoded))
            return std::unexpected(Refusal{true, QStringLiteral("another process holds it")});
        if (isOccupied(encoded))
            return notALock();
    }
    return std::unexpected(Refusal{false, folderRefusal(QFileInfo(lockPath).path())});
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
