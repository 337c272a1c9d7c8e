#pragma once

#include <QString>

#include <expected>
#include <optional>

// A lock file beside a file that several processes write, held for as long as this object lives, and, when it
// cannot be taken, the real reason: the lock is held by another process, something that is not a lock file is
// in its place, or the folder refuses a new file (read-only, full, missing), in the file system's own words.
//
// The holder is whoever has the kernel's lock (flock) on the file that the lock's path names: a process that
// ends, however it ends, lets go of it at once, so a lock file left behind is simply taken by the next
// writer, and nothing is ever removed on a guess about its age. A lock that a holder kept through a whole
// wait is not waited for again while that holder keeps it, so a change of many files waits once.
class FileLock
{
public:
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // The process a lock file names as its holder.
    struct Holder
    {
        qint64 pid = 0;
        QString program;
        bool operator==(const Holder&) const = default;
    };

    struct Refusal
    {
        // Another process holds the lock; otherwise the lock could not be made at all.
        bool heldByAnother = false;
        QString reason;
        // The holder the lock file names, when it names one running on this machine.
        std::optional<Holder> holder;

        // For a log line of the file the lock guards: "<holder> holds its lock", or "its lock file <lock
        // name> could not be created (<reason>)".
        QString sentence(const QString& lockPath, const QString& holder) const;
    };

    // Waits up to `timeoutMs` for another holder. Something in the lock's place that is not a file refuses at
    // once.
    static std::expected<FileLock, Refusal> take(const QString& lockPath, int timeoutMs);

private:
    FileLock(QByteArray path, int descriptor);
    void release();

    QByteArray m_path;
    int m_descriptor = -1;
};
