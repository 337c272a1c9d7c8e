#include "RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

Failure failureOf(int error)
{
    return error == ENOENT || error == ENOTDIR ? Failure::missing : Failure::unreadable;
}

// A descriptor on the regular file at `path` (from `folder` when relative), and its size when opened.
std::expected<std::pair<int, qint64>, Failure> openRegular(int folder, const QByteArray& path)
{
    struct stat info
    {};
    if (::fstatat(folder, path.constData(), &info, 0) != 0)
        return std::unexpected(failureOf(errno));
    if (!S_ISREG(info.st_mode))
        return std::unexpected(Failure::notRegular);
    // Without waiting: what was a regular file a moment ago may be a FIFO by now.
    const int fd = ::openat(folder, path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(failureOf(errno));
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const Failure failure = S_ISREG(info.st_mode) ? Failure::unreadable : Failure::notRegular;
        ::close(fd);
        return std::unexpected(failure);
    }
    return std::pair{fd, qint64(info.st_size)};
}

// Reads at most `largest` bytes: a file that has more (or grows past it while read) is not read further.
std::expected<void, Failure> readUpTo(int folder, const QByteArray& path, QByteArray& bytes, qint64 largest)
{
    const auto opened = openRegular(folder, path);
    if (!opened)
        return std::unexpected(opened.error());
    const auto [fd, size] = *opened;
    if (size > largest) {
        ::close(fd);
        return std::unexpected(Failure::tooLarge);
    }
    // Read straight into one buffer of the size the file had; a file growing meanwhile is read to its end.
    bytes.resize(qsizetype(size) + 1);
    qsizetype have = 0;
    for (;;) {
        if (have > largest) {
            ::close(fd);
            return std::unexpected(Failure::tooLarge);
        }
        if (have == bytes.size())
            bytes.resize(qsizetype(std::min<qint64>(qint64(bytes.size()) * 2, largest + 1)));
        const ssize_t got = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::unexpected(Failure::unreadable);
        }
        if (got == 0)
            break;
        have += got;
    }
    ::close(fd);
    bytes.truncate(have);
    return {};
}

} // namespace

std::expected<void, Failure> open(QFile& file, const QByteArray& path)
{
    const auto opened = openRegular(AT_FDCWD, path);
    if (!opened)
        return std::unexpected(opened.error());
    const int fd = opened->first;
    const auto refuse = [fd](Failure failure) {
        ::close(fd);
        return std::unexpected(failure);
    };
    // Reads of a regular file never wait anyway; the flag goes so the descriptor is an ordinary one.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refuse(Failure::unreadable);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return refuse(Failure::unreadable);
    return {};
}

std::expected<void, Failure> open(QFile& file, const QString& path)
{
    return open(file, QFile::encodeName(path));
}

std::expected<void, Failure> readAll(const QByteArray& path, QByteArray& bytes)
{
    return readAll(AT_FDCWD, path, bytes);
}

std::expected<void, Failure> readAll(int folder, const QByteArray& path, QByteArray& bytes)
{
    return readUpTo(folder, path, bytes, std::numeric_limits<qint64>::max() - 1);
}

std::expected<QByteArray, Failure> readAll(const QByteArray& path)
{
    QByteArray bytes;
    if (auto read = readAll(path, bytes); !read)
        return std::unexpected(read.error());
    return bytes;
}

std::expected<QByteArray, Failure> readAll(const QString& path)
{
    return readAll(QFile::encodeName(path));
}

std::expected<QByteArray, Failure> readAll(const QString& path, qint64 largest)
{
    QByteArray bytes;
    if (auto read = readUpTo(AT_FDCWD, QFile::encodeName(path), bytes, largest); !read)
        return std::unexpected(read.error());
    return bytes;
}

} // namespace RegularFile
