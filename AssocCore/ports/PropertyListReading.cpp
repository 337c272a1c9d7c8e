/*
 * Reads a regular file within the size limit and hands its bytes to parse().
 */
#include "PropertyListReading.h"

#include "RegularFile.h"

#include <QFile>

std::optional<QVariant> PropertyListReading::readFile(const QString& path) const
{
    QFile file;
    if (!RegularFile::open(file, path))
        return std::nullopt;
    // The extra byte tells a file of exactly 262144 bytes, which passes, from a longer one.
    const QByteArray bytes = file.read(maximumSize + 1);
    if (bytes.size() > maximumSize)
        return std::nullopt;
    return parse(bytes);
}
