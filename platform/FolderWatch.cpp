#include "FolderWatch.h"

#include <cerrno>
#include <climits>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                        IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t movingEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;
// As many links in a row as the kernel follows.
constexpr int maxLinks = 40;

bool exists(const QByteArray& path)
{
    struct stat info
    {};
    return ::stat(path.constData(), &info) == 0;
}

bool isLink(const QByteArray& path)
{
    struct stat info
    {};
    return ::lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

// Where the link at the path leads, as a path; empty when it cannot be read.
QByteArray linkTarget(const QByteArray& path)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(path.constData(), buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return {};
    const QByteArray target(buffer, length);
    return target.startsWith('/') ? target : parentOf(path) + '/' + target;
}

} // namespace

namespace {

// Whether the set holds the path or a folder above it.
bool holdsOrAbove(const QSet<QByteArray>& paths, const QByteArray& path)
{
    if (paths.contains(path))
        return true;
    for (qsizetype slash = path.lastIndexOf('/'); slash > 0; slash = path.lastIndexOf('/', slash - 1)) {
        if (paths.contains(path.left(slash)))
            return true;
    }
    return paths.contains(QByteArrayLiteral("/"));
}

} // namespace

bool FolderWatch::Changes::covers(const QByteArray& path) const
{
    return touched.contains(path) || (!moved.isEmpty() && holdsOrAbove(moved, path));
}

bool FolderWatch::Changes::isUnwatched(const QByteArray& path) const
{
    return !unwatched.isEmpty() && holdsOrAbove(unwatched, path);
}

FolderWatch::FolderWatch(bool enabled)
    : m_fd(enabled ? inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1)
{}

FolderWatch::~FolderWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void FolderWatch::add(const QByteArray& path)
{
    QByteArray target = path;
    while (!exists(target) && target != "/")
        target = parentOf(target);
    if (m_watched.contains(target))
        return;
    const int descriptor = inotify_add_watch(m_fd, target.constData(), watchedEvents);
    if (descriptor < 0) {
        // A path that vanished in between is noticed through its folder; anything else (the limit of
        // watches, no permission) leaves the caller to look there every time.
        if (errno != ENOENT && errno != ENOTDIR) {
            m_unwatched.insert(path);
            m_unwatched.insert(target);
        }
        return;
    }
    m_watched.insert(target);
    // One file or folder reached by two paths has one watch.
    QList<QByteArray>& paths = m_paths[descriptor];
    if (!paths.contains(target))
        paths.append(target);
}

void FolderWatch::watch(const QByteArray& given)
{
    if (!isUsable() || given.isEmpty())
        return;
    // Notes name what is in a folder as "<folder>/<name>", the way paths below it are joined.
    QByteArray path = given;
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    add(path);
    QByteArray link = path;
    for (int hop = 0; hop < maxLinks && isLink(link); ++hop) {
        const QByteArray target = linkTarget(link);
        if (target.isEmpty())
            break;
        // A link replaced is noted in its folder; what it leads to, in the folder there.
        add(parentOf(link));
        add(parentOf(target));
        add(target);
        m_leadsTo[target].insert(path);
        link = target;
    }
}

void FolderWatch::note(const QByteArray& path, bool moved, Changes& changes) const
{
    (moved ? changes.moved : changes.touched).insert(path);
    // A note about where a link leads, or about a folder on the way there, is a note about the link.
    for (auto it = m_leadsTo.cbegin(); it != m_leadsTo.cend(); ++it) {
        if (it.key() == path || (it.key().startsWith(path) && it.key().at(path.size()) == '/')) {
            for (const QByteArray& watched : it.value())
                changes.touched.insert(watched);
        }
    }
}

FolderWatch::Changes FolderWatch::takeChanges()
{
    Changes changes;
    if (m_fd < 0) {
        changes.everything = true;
        return changes;
    }
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t offset = 0; offset < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                changes.everything = true;
                continue;
            }
            const bool moved = event->mask & movingEvents;
            const QList<QByteArray> paths = m_paths.value(event->wd);
            for (const QByteArray& watched : paths) {
                if (event->len > 0 && event->name[0] != '\0') {
                    note(watched + '/' + QByteArray(event->name), moved, changes);
                    // Something made, removed or renamed in a folder changes the folder's listing too.
                    if (moved)
                        note(watched, false, changes);
                } else {
                    note(watched, moved, changes);
                }
            }
            // A removed or renamed watched path loses its watch; forget it so it is watched again when the
            // path is read next.
            if (event->mask & IN_IGNORED) {
                for (const QByteArray& watched : paths)
                    m_watched.remove(watched);
                m_paths.remove(event->wd);
            }
        }
    }
    if (changes.everything)
        m_watched.clear();
    changes.unwatched = m_unwatched;
    return changes;
}
