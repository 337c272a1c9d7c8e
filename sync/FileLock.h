#pragma once

#include <QString>

#include <expected>
#include <optional>

// A lock file beside a file that several processes write, held for as long as this object lives, and, when it
// cannot be taken, the real reason: the lock is held by another process, something that is not a lock file is
// in its place, another user's lock file is there and this user may not take it over, or the folder refuses a
// new file (read-only, full, missing), in the file system's own words.
//
// The holder is whoever has the kernel's lock (flock) on the file that the lock's path names: a process that
// ends, however it ends, lets go of it at once, so a lock file left behind is simply taken by the next
// writer (one of another user's that this user may not write is removed and made anew), and nothing is ever
// removed on a guess about its age. A holder removes only the very file it locked. Only a file that a lock
// made is ever written into, and nothing in the lock's place keeps a writer waiting beyond its wait. A lock
// that a holder kept through a whole wait is not waited for again while that holder keeps it, so a change of
// many files waits once.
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
        // The user a lock file belongs to when it is another user's that no process may be holding and this
        // user cannot take over; `reason` says why not ("this user may not remove it").
        std::optional<QString> owner;
        // What is in the lock's place when it is a file or a link that no lock made ("a symbolic link", "a
        // hard link to a file that has other names", "a file that no lock made").
        std::optional<QString> inItsPlace = std::nullopt;

        // For a log line of the file the lock guards: "<holder> holds its lock", "its lock file <lock name>
        // belongs to <owner>, and <reason>. <remedy>", "<lock name> is <what is in its place>, not its lock
        // file", or "its lock file <lock name> could not be created (<reason>)".
        QString sentence(const QString& lockPath, const QString& holder) const;
        // For a lock file of another user's: what to do about it, as a sentence.
        QString remedy(const QString& lockPath) const;
    };

    // Waits up to `timeoutMs` for another holder. Something in the lock's place that is not a file refuses at
    // once.
    static std::expected<FileLock, Refusal> take(const QString& lockPath, int timeoutMs);

    // Whether the lock's path still names the very file this holder locked, with this holder's lines in it.
    // Another program may have removed it or put another file in its place, which another writer may hold
    // now: a holder looks before it replaces the file the lock guards, and takes the lock again if not.
    bool isStillHeld() const;
    // How often a holder takes a lock again that it found no longer its own, before it gives up.
    static constexpr int takenAgainAtMost = 5;
    // Why a save was given up after that: "its lock file <lock name> was removed while it was held, again and
    // again".
    static QString lostAgainAndAgain(const QString& lockPath);

private:
    FileLock(QByteArray path, int descriptor);
    void release();

    QByteArray m_path;
    int m_descriptor = -1;
    QByteArray m_lines;
};
