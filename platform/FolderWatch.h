#pragma once

#include <QByteArray>
#include <QSet>

// Tells cheaply whether anything may have changed in a set of folders: the kernel queues a note for every
// entry made, removed, renamed, written or re-permissioned in a watched folder (and for a watched file that
// a symbolic link leads to), so asking costs one read of the queue. It only says "look again"; what
// changed is for the stamps to tell. When the kernel cannot watch a path (no inotify, or its limit reached)
// the watch is unusable, and the caller must look every time.
class FolderWatch
{
public:
    // A watch that is not enabled is never usable: its owner looks every time.
    explicit FolderWatch(bool enabled = true);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool isUsable() const { return m_fd >= 0 && m_usable; }

    // Watches the folder or file at the path; where nothing exists, the nearest folder above it that does,
    // so the path's creation is noticed. Call before reading what it covers.
    void watch(const QByteArray& path);

    // Whether anything was noted since the last call; empties the queue.
    bool takeChanges();

private:
    int m_fd = -1;
    bool m_usable = true;
    QSet<QByteArray> m_watched;
};
