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

    // None for bytes that are no property list.
    virtual std::optional<QVariant> parse(const QByteArray& bytes) const = 0;
    // None for a file that cannot be read or parsed.
    std::optional<QVariant> readFile(const QString& path) const;

protected:
    PropertyListReading() = default;
    PropertyListReading(const PropertyListReading&) = default;
    PropertyListReading& operator=(const PropertyListReading&) = default;
};
