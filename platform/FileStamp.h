#pragma once

#include <QByteArray>

#include <cstdint>

// What tells a later look at a path that the file or folder there is no longer the one read: modification
// time, size, inode and device, following symbolic links. A path where nothing is has the stamp of absence,
// so a file that appears later counts as changed too.
//
// A file system keeps times to the tick of its clock, so two writes of one size within one tick leave one
// stamp: a stamp taken within the last tick before the file was read cannot vouch for what was read, and
// such a file ("racy", as version-control tools say) is read again at the next look whatever its stamp.
struct FileStamp
{
    bool exists = false;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    std::int64_t size = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;

    // The stamp of the file or folder at a path as the file system holds it now.
    static FileStamp of(const QByteArray& path);

    // The moment to note before reading a file whose stamp is kept, for isRacy().
    static std::int64_t now();
    // Whether a change after `readAtNs` (noted before reading) could leave this stamp as it is.
    bool isRacy(std::int64_t readAtNs) const;

    // Tests stand in for a file system with a coarse clock: stamps taken from now on keep their times only to
    // this tick, a whole number of seconds (0: as the file system keeps them).
    static void coarsenForTests(std::int64_t tickNs);

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
