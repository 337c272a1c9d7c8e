#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>

// Tells cheaply what may have changed in a set of folders: the kernel queues a note for every entry made,
// removed, renamed, written or re-permissioned in a watched folder (and for a watched file), so asking costs
// one read of the queue. A note names a path, whatever the stamps there say: two writes within one tick of
// the file system's clock can leave a file's stamp as it was. Where the kernel cannot watch (no inotify at
// all) the watch is unusable, and the caller must look at everything every time; a path it may not watch
// (no permission, the limit of watches reached) is named as unwatched, for the caller to look at each time.
class FolderWatch
{
public:
    // What was noted since the last look.
    struct Changes
    {
        // Nothing can be told: notes were lost, or the watch is unusable.
        bool everything = false;
        // Files and folders written or re-permissioned: what is there now differs from what was read.
        QSet<QByteArray> touched;
        // Paths where something was made, removed or renamed: anything below them may be another thing now.
        QSet<QByteArray> moved;
        // Paths the kernel may not watch: no note tells of changes there or below.
        QSet<QByteArray> unwatched;

        bool any() const { return everything || !touched.isEmpty() || !moved.isEmpty(); }
        // Whether a note names the path, or a path above it that something was made at, removed or renamed.
        bool covers(const QByteArray& path) const;
        // Whether the path, or one above it, is unwatched.
        bool isUnwatched(const QByteArray& path) const;
    };

    // A watch that is not enabled is never usable: its owner looks every time.
    explicit FolderWatch(bool enabled = true);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool isUsable() const { return m_fd >= 0; }

    // Watches the folder or file at the path; where nothing exists, the nearest folder above it that does,
    // so the path's creation is noticed. A path that is a symbolic link is watched where it leads too, link
    // by link, and a note about any of them names the path. Call before reading what it covers.
    void watch(const QByteArray& path);

    // What the kernel noted since the last call; empties the queue.
    Changes takeChanges();

private:
    void add(const QByteArray& path);
    void note(const QByteArray& path, bool moved, Changes& changes) const;

    int m_fd = -1;
    QSet<QByteArray> m_watched;
    QSet<QByteArray> m_unwatched;
    QHash<int, QList<QByteArray>> m_paths;         // watch descriptor -> the paths watched through it
    QHash<QByteArray, QSet<QByteArray>> m_leadsTo; // where a symbolic link leads -> the watched paths
};
