#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The per-user settings store. Values keep their types: a Bool reads back as a Bool, a text as a text, and a
// missing key reads as none, apart from a stored false or an empty text.
class UserDefaults
{
public:
    virtual ~UserDefaults() = default;

    // The stored value (bool, QString, qint64, double, QVariantList or QVariantMap), none when missing.
    virtual std::optional<QVariant> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;

    // None when missing or stored as another type. Numbers count as Booleans (non-zero is true).
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    // false when missing, as a Boolean setting reads on a fresh system.
    bool isTrue(const QString& key) const { return boolValue(key).value_or(false); }

protected:
    UserDefaults() = default;
    UserDefaults(const UserDefaults&) = default;
    UserDefaults& operator=(const UserDefaults&) = default;
};
