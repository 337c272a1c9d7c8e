#include "PropertyListReading.h"

#include <QFile>

std::optional<QVariant> PropertyListReading::readFile(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(maximumSize + 1);
    if (bytes.size() > maximumSize)
        return std::nullopt;
    return parse(bytes);
}
