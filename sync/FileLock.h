#pragma once

#include <QLockFile>
#include <QString>

#include <expected>
#include <memory>

// A lock file beside a file that several processes write, and, when it cannot be taken, the real reason: the
// lock is held by another process, something that is not a lock file is in its place, or the folder refuses a
// new file (read-only, full, missing), in the file system's own words.
class FileLock
{
public:
    FileLock() = delete;

    struct Refusal
    {
        // Another process holds the lock; otherwise the lock could not be made at all.
        bool heldByAnother = false;
        QString reason;

        // For a log line of the file the lock guards: "<holder> holds its lock", or "its lock file <lock
        // name> could not be created (<reason>)".
        QString sentence(const QString& lockPath, const QString& holder) const;
    };

    // Waits up to `timeoutMs` for another holder; a lock whose holder died is taken over after
    // `staleLockTimeMs`. Something in the lock's place that is not a file refuses at once.
    static std::expected<std::unique_ptr<QLockFile>, Refusal> take(const QString& lockPath, int timeoutMs,
                                                                   int staleLockTimeMs = 30000);

    // Why a new file cannot be made in the folder: its own refusal (a missing folder, a read-only one, a full
    // disk, a quota) as the file system words it, found by making and removing a small file there.
    static QString folderRefusal(const QString& folder);
};
