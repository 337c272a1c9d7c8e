#pragma once

#include <QByteArray>
#include <QVariant>

// Writes Qt values as an XML property list, the inverse of PlistReader for maps, lists, texts, numbers and
// Booleans.
class PlistWriter
{
public:
    PlistWriter() = delete;

    static QByteArray xml(const QVariant& root);
};
