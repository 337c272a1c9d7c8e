#include "FolderWatch.h"

#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                        IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

bool exists(const QByteArray& path)
{
    struct stat info
    {};
    return ::stat(path.constData(), &info) == 0;
}

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

} // namespace

FolderWatch::FolderWatch(bool enabled)
    : m_fd(enabled ? inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1)
{}

FolderWatch::~FolderWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void FolderWatch::watch(const QByteArray& path)
{
    if (!isUsable() || path.isEmpty())
        return;
    QByteArray target = path;
    while (!exists(target) && target != "/")
        target = parentOf(target);
    if (m_watched.contains(target))
        return;
    if (inotify_add_watch(m_fd, target.constData(), watchedEvents) < 0) {
        // A path that vanished in between is noticed through its folder; anything else (the limit of
        // watches, no permission) leaves the caller to look every time.
        if (errno != ENOENT && errno != ENOTDIR)
            m_usable = false;
        return;
    }
    m_watched.insert(target);
}

bool FolderWatch::takeChanges()
{
    if (m_fd < 0)
        return true;
    bool any = false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        any = true;
        // A removed or renamed watched folder loses its watch; forget it so it is watched again when the
        // path is read next.
        for (ssize_t offset = 0; offset < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            if (event->mask & (IN_IGNORED | IN_Q_OVERFLOW))
                m_watched.clear();
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return any;
}
