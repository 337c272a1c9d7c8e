#include "PropertyListReading.h"

#include <QFile>

std::optional<QVariant> PropertyListReading::readFile(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(file.readAll());
}
