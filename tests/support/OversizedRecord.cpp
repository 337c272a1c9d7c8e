/*
 * Writes a record, stretches its file with spaces, and reads the process's own read counter. The
 * difference between two `bytesRead` calls also holds the few bytes the first call itself read.
 */
#include "OversizedRecord.h"

#include <QFile>

namespace OversizedRecord {

void write(const QString& path, const QByteArray& record, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(record) != record.size())
        qFatal("Cannot write %s", qPrintable(path));
    // Flushes the record, so that `pad` finds its real size.
    file.close();
    pad(path, size);
}

void pad(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::Append))
        qFatal("Cannot pad %s", qPrintable(path));
    // A piece at a time: the test's own memory stays small.
    const QByteArray blanks(1 << 20, ' ');
    // A file already at `size` or beyond stays as it is. With 2.5 MiB left, pieces of 1, 1 and 0.5
    // MiB are written.
    for (qint64 left = size - file.size(); left > 0; left -= blanks.size()) {
        const QByteArray piece = blanks.left(qsizetype(std::min<qint64>(left, blanks.size())));
        if (file.write(piece) != piece.size())
            qFatal("Cannot pad %s", qPrintable(path));
    }
}

qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        qFatal("Cannot read /proc/self/io");
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    qFatal("/proc/self/io has no rchar");
}

} // namespace OversizedRecord
