#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

Failure failureOf(int error)
{
    return error == ENOENT || error == ENOTDIR ? Failure::missing : Failure::unreadable;
}

} // namespace

std::expected<void, Failure> open(QFile& file, const QByteArray& path)
{
    struct stat info
    {};
    if (::stat(path.constData(), &info) != 0)
        return std::unexpected(failureOf(errno));
    if (!S_ISREG(info.st_mode))
        return std::unexpected(Failure::notRegular);
    // Without waiting: what was a regular file a moment ago may be a FIFO by now.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(failureOf(errno));
    const auto refuse = [fd](Failure failure) {
        ::close(fd);
        return std::unexpected(failure);
    };
    if (::fstat(fd, &info) != 0)
        return refuse(Failure::unreadable);
    if (!S_ISREG(info.st_mode))
        return refuse(Failure::notRegular);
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

std::expected<QByteArray, Failure> readAll(const QByteArray& path)
{
    QFile file;
    if (auto opened = open(file, path); !opened)
        return std::unexpected(opened.error());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(Failure::unreadable);
    return bytes;
}

std::expected<QByteArray, Failure> readAll(const QString& path)
{
    return readAll(QFile::encodeName(path));
}

} // namespace RegularFile
