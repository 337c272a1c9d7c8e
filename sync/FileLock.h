#pragma once

#include <QLockFile>
#include <QString>

#include <expected>
#include <memory>
#include <optional>

// A lock file beside a file that several processes write, and, when it cannot be taken, the real reason: the
// lock is held by another process, something that is not a lock file is in its place, or the folder refuses a
// new file (read-only, full, missing), in the file system's own words.
//
// A lock file that records no holder (a writer killed between making it and writing its name into it) is
// taken over once it is a second old: nobody is about to fill it in. A lock that a holder kept through a
// whole wait is not waited for again while that holder keeps it, so a change of many files waits once.
class FileLock
{
public:
    FileLock() = delete;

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

    // Waits up to `timeoutMs` for another holder; a lock whose holder died is taken over after
    // `staleLockTimeMs`. Something in the lock's place that is not a file refuses at once.
    static std::expected<std::unique_ptr<QLockFile>, Refusal> take(const QString& lockPath, int timeoutMs,
                                                                   int staleLockTimeMs = 30000);

    // Why a new file cannot be made in the folder: its own refusal (a missing folder, a read-only one, a full
    // disk, a quota) as the file system words it, found by making and removing a small file there.
    static QString folderRefusal(const QString& folder);

    // How old a lock file that names no holder must be before it counts as left behind.
    static constexpr int abandonedAfterMs = 1000;
};
