#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Reads property lists (XML or binary) into Qt values: dictionaries become QVariantMap, arrays QVariantList,
// strings QString, integers qint64/quint64, reals double, Booleans bool, dates QDateTime, data QByteArray.
class PropertyListReading
{
public:
    virtual ~PropertyListReading() = default;

    // The largest property list read, 256 KiB: real ones are a few kilobytes, and some parsers take time
    // that grows with the square of the size of a hostile one.
    static constexpr qsizetype maximumSize = 256 * 1024;

    // None for bytes that are no property list, or more than maximumSize of them.
    virtual std::optional<QVariant> parse(const QByteArray& bytes) const = 0;
    // None for a file that cannot be read or parsed, is no regular file, or is larger than maximumSize (never
    // read whole).
    std::optional<QVariant> readFile(const QString& path) const;

protected:
    PropertyListReading() = default;
    PropertyListReading(const PropertyListReading&) = default;
    PropertyListReading& operator=(const PropertyListReading&) = default;
};
