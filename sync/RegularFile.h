#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

class QFile;

// Reading a file that other programs may have put in place. Only a regular file is opened: a FIFO would make
// open(2) wait for a writer for ever, and a device or a socket is no file to read. The path is looked at
// before it is opened, opened without waiting, and looked at again through what was opened, so a swap in
// between changes nothing. GLib's key-file reader refuses such files in the same way, once it has them open.
namespace RegularFile {

enum class Failure
{
    missing,    // nothing there (or a path through something that is no folder)
    notRegular, // a FIFO, a device, a socket or a folder
    unreadable, // there, but the system refused it
    tooLarge    // larger than the reader takes
};

// Opens `file` (which names no file yet) for reading on the regular file at `path`.
std::expected<void, Failure> open(QFile& file, const QByteArray& path);
std::expected<void, Failure> open(QFile& file, const QString& path);

// The whole regular file at `path`.
std::expected<QByteArray, Failure> readAll(const QByteArray& path);
std::expected<QByteArray, Failure> readAll(const QString& path);
// The same when it holds at most `largest` bytes; a larger one is not read.
std::expected<QByteArray, Failure> readAll(const QString& path, qint64 largest);
// The same into `bytes`, whose room is used again: for reading many files one after the other.
std::expected<void, Failure> readAll(const QByteArray& path, QByteArray& bytes);
// The same for a `path` inside the folder open on descriptor `folder`: for many files of a few folders,
// which are then not looked up again for each file.
std::expected<void, Failure> readAll(int folder, const QByteArray& path, QByteArray& bytes);

} // namespace RegularFile
