#pragma once

#include <sys/stat.h>

// A file as one inode at one moment: a program that replaces the file, or writes it, changes this.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileIdentity of(const struct stat& info)
    {
        return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    }

    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};
