#pragma once

#include <QByteArray>

#include <cstdint>

// What tells a later look at a path that the file or folder there is no longer the one read: modification
// time, size, inode and device, following symbolic links. A path where nothing is has the stamp of absence,
// so a file that appears later counts as changed too.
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

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
