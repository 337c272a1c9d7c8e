// Preloaded into a writer process (LD_PRELOAD) to stop it at one step of a locked write, so that a test can
// let another writer run through the gap. With LOCK_PAUSE_DIR and LOCK_PAUSE_NAME set, the first time the
// process reaches the step LOCK_PAUSE_AT names it creates <dir>/<name>.paused and waits until the test
// creates <dir>/<name>.go. The steps:
//   lock     a lock file is open and about to be locked (flock)
//   unlink   a lock file is about to be removed
//   flush    a file is about to be flushed to disk (the guarded file's new contents, before the holder's last
//            checks and its rename)
//   replace  a file is about to be renamed into place (the guarded file's new contents)
//   read     a lock file is about to be opened for reading only (to read the holder it names)
// Whenever a lock is refused because another process holds it, <dir>/<name>.contended is created: the
// process is waiting for the lock.
//
// With LOCK_PAUSE_UNSHARED_LOCKS set, the process runs as if on another machine that shares the folder over a
// network file system whose locks each machine keeps to itself: every lock file is free to it.
//
// Only the C library's own calls are wrapped; nothing here uses Qt.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<bool> paused{false};

std::string signalFile(const char* suffix)
{
    const char* dir = std::getenv("LOCK_PAUSE_DIR");
    const char* name = std::getenv("LOCK_PAUSE_NAME");
    if (dir == nullptr || name == nullptr)
        return {};
    return std::string(dir) + '/' + name + suffix;
}

void touch(const std::string& path)
{
    if (path.empty())
        return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool isLockPath(std::string path)
{
    if (endsWith(path, " (deleted)"))
        path.resize(path.size() - std::strlen(" (deleted)"));
    return endsWith(path, ".lock");
}

std::string pathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

// Stops at the step once, for at most a minute, so that a test that fails never leaves a writer behind.
void pauseAt(const char* step)
{
    const char* at = std::getenv("LOCK_PAUSE_AT");
    if (at == nullptr || std::strcmp(at, step) != 0 || paused.exchange(true))
        return;
    const std::string go = signalFile(".go");
    if (go.empty())
        return;
    const int savedErrno = errno;
    touch(signalFile(".paused"));
    for (int waited = 0; waited < 60000 && ::access(go.c_str(), F_OK) != 0; ++waited)
        ::usleep(1000);
    errno = savedErrno;
}

template<typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The mode argument of an open call, present only when the call may create a file.
mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

void pauseBeforeOpen(const char* path, int flags)
{
    if ((flags & O_ACCMODE) == O_RDONLY && isLockPath(path))
        pauseAt("read");
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    pauseBeforeOpen(path, flags);
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    pauseBeforeOpen(path, flags);
    return real(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    pauseBeforeOpen(path, flags);
    return real(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    pauseBeforeOpen(path, flags);
    return real(dirfd, path, flags, mode);
}

int flock(int fd, int operation)
{
    static const auto real = next<int (*)(int, int)>("flock");
    const bool isLock = (operation & LOCK_EX) != 0 && isLockPath(pathOf(fd));
    if (isLock)
        pauseAt("lock");
    if (isLock && std::getenv("LOCK_PAUSE_UNSHARED_LOCKS") != nullptr)
        return 0;
    const int result = real(fd, operation);
    if (isLock && result != 0 && errno == EWOULDBLOCK) {
        const int savedErrno = errno;
        touch(signalFile(".contended"));
        errno = savedErrno;
    }
    return result;
}

int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    if (!isLockPath(pathOf(fd)))
        pauseAt("flush");
    return real(fd);
}

int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    if (!isLockPath(pathOf(fd)))
        pauseAt("flush");
    return real(fd);
}

int unlink(const char* path)
{
    static const auto real = next<int (*)(const char*)>("unlink");
    if (isLockPath(path))
        pauseAt("unlink");
    return real(path);
}

int unlinkat(int dirfd, const char* path, int flags)
{
    static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
    if (isLockPath(path))
        pauseAt("unlink");
    return real(dirfd, path, flags);
}

int rename(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    if (!isLockPath(to))
        pauseAt("replace");
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    if (!isLockPath(to))
        pauseAt("replace");
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if (!isLockPath(to))
        pauseAt("replace");
    return real(fromDir, from, toDir, to, flags);
}

} // extern "C"
