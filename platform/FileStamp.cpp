#include "FileStamp.h"

#include <sys/stat.h>

FileStamp FileStamp::of(const QByteArray& path)
{
    struct stat info
    {};
    if (::stat(path.constData(), &info) != 0)
        return {};
    constexpr std::int64_t nanosPerSecond = 1'000'000'000;
    return FileStamp{true,
                     std::int64_t(info.st_mtim.tv_sec) * nanosPerSecond + info.st_mtim.tv_nsec,
                     std::int64_t(info.st_ctim.tv_sec) * nanosPerSecond + info.st_ctim.tv_nsec,
                     std::int64_t(info.st_size),
                     std::uint64_t(info.st_ino),
                     std::uint64_t(info.st_dev)};
}
