#include "FileStamp.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <sys/stat.h>

namespace {

constexpr std::int64_t nanosPerSecond = 1'000'000'000;
// Times with parts of a second come from the kernel's clock, which moves on every few milliseconds (one
// jiffy); times in whole seconds from a file system that keeps no more, at worst FAT's two seconds.
constexpr std::int64_t kernelTickNs = 20'000'000;
constexpr std::int64_t coarsestTickNs = 2 * nanosPerSecond;

std::atomic<std::int64_t> coarsenedTo{0};

std::int64_t nanos(const timespec& time)
{
    return std::int64_t(time.tv_sec) * nanosPerSecond + time.tv_nsec;
}

} // namespace

FileStamp FileStamp::of(const QByteArray& path)
{
    struct stat info
    {};
    if (::stat(path.constData(), &info) != 0)
        return {};
    FileStamp stamp{true,
                    nanos(info.st_mtim),
                    nanos(info.st_ctim),
                    std::int64_t(info.st_size),
                    std::uint64_t(info.st_ino),
                    std::uint64_t(info.st_dev)};
    if (const std::int64_t tick = coarsenedTo.load(std::memory_order_relaxed)) {
        stamp.modifiedNs -= stamp.modifiedNs % tick;
        stamp.changedNs -= stamp.changedNs % tick;
    }
    return stamp;
}

std::int64_t FileStamp::now()
{
    timespec time{};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return nanos(time);
}

bool FileStamp::isRacy(std::int64_t readAtNs) const
{
    if (!exists)
        return false;
    const bool wholeSeconds = modifiedNs % nanosPerSecond == 0 && changedNs % nanosPerSecond == 0;
    const std::int64_t tick =
        wholeSeconds ? std::max(coarsestTickNs, coarsenedTo.load(std::memory_order_relaxed)) : kernelTickNs;
    return modifiedNs >= readAtNs - tick || changedNs >= readAtNs - tick;
}

void FileStamp::coarsenForTests(std::int64_t tickNs)
{
    coarsenedTo.store(std::max<std::int64_t>(tickNs, 0), std::memory_order_relaxed);
}
