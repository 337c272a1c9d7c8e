#pragma once

#include "DecodeError.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <utility>

// Typed conversion between values and JSON. A record type takes part by declaring
//     QJsonValue toJson() const;
//     static Decoded<T> fromJson(const QJsonValue& value, const QString& path);
// Plain values (text, numbers, Booleans, dates, byte data), lists, sets, maps keyed by text and optionals are
// handled here, so records only name their keys.
namespace Json {

template<class T>
struct Codec;

template<class T>
concept Record = requires(const T& t, const QJsonValue& v, const QString& p)
{
    {
        t.toJson()
        } -> std::convertible_to<QJsonValue>;
    {
        T::fromJson(v, p)
        } -> std::same_as<Decoded<T>>;
};

template<class T>
QJsonValue encode(const T& value)
{
    return Codec<T>::encode(value);
}

template<class T>
Decoded<T> decode(const QJsonValue& value, const QString& path = {})
{
    return Codec<T>::decode(value, path);
}

QString joinPath(const QString& path, const QString& component);
QString joinPath(const QString& path, qsizetype index);

// Text read from a file must be well-formed UTF-16: the parser turns an escaped lone surrogate ("\ud800")
// into a string that no real program wrote and that UTF-8 cannot hold, so it would be written back as "?" and
// two distinct texts would become one. Such text is a decoding error for its record.
bool isWellFormed(const QString& text);
Decoded<QString> decodeText(const QJsonValue& value, const QString& path);

// Dates are whole-second UTC ISO 8601 with "Z"; anything else (fractional seconds, numbers) is unreadable.
// Only dates the encoder can write, from year 1 to year 9999 in UTC, decode.
QJsonValue encodeDate(const QDateTime& date);
Decoded<QDateTime> decodeDate(const QJsonValue& value, const QString& path);
QDateTime earliestDate();
QDateTime latestDate();
// Drops the sub-second part, so a date survives a write and a read unchanged.
QDateTime wholeSeconds(const QDateTime& date);

// Byte data is padded standard Base64 on one line, read strictly.
QJsonValue encodeData(const QByteArray& data);
Decoded<QByteArray> decodeData(const QJsonValue& value, const QString& path);

Decoded<QJsonObject> object(const QJsonValue& value, const QString& path);
Decoded<QJsonArray> array(const QJsonValue& value, const QString& path);

template<Record T>
struct Codec<T>
{
    static QJsonValue encode(const T& v) { return v.toJson(); }
    static Decoded<T> decode(const QJsonValue& v, const QString& path) { return T::fromJson(v, path); }
};

template<>
struct Codec<QString>
{
    static QJsonValue encode(const QString& v) { return v; }
    static Decoded<QString> decode(const QJsonValue& v, const QString& path) { return decodeText(v, path); }
};

template<>
struct Codec<bool>
{
    static QJsonValue encode(bool v) { return v; }
    static Decoded<bool> decode(const QJsonValue& v, const QString& path)
    {
        if (!v.isBool())
            return std::unexpected(DecodeError::typeMismatch(path, QStringLiteral("a Boolean")));
        return v.toBool();
    }
};

template<>
struct Codec<double>
{
    static QJsonValue encode(double v) { return v; }
    static Decoded<double> decode(const QJsonValue& v, const QString& path)
    {
        if (!v.isDouble())
            return std::unexpected(DecodeError::typeMismatch(path, QStringLiteral("a number")));
        return v.toDouble();
    }
};

template<std::integral T>
requires(!std::same_as<T, bool>) struct Codec<T>
{
    static QJsonValue encode(T v) { return QJsonValue(static_cast<qint64>(v)); }
    static Decoded<T> decode(const QJsonValue& v, const QString& path)
    {
        if (!v.isDouble())
            return std::unexpected(DecodeError::typeMismatch(path, QStringLiteral("a number")));
        // Whole numbers within 64 bits are read exactly; past 2^53 a double would round them.
        const QVariant number = v.toVariant();
        if (number.typeId() == QMetaType::LongLong) {
            if (!std::in_range<T>(number.toLongLong()))
                return std::unexpected(DecodeError::corrupted(path, QStringLiteral("Number does not fit")));
            return static_cast<T>(number.toLongLong());
        }
        const double d = v.toDouble();
        // Range first: converting a double outside the type's range is undefined. 2^digits is exact in a
        // double, unlike the type's largest value.
        const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
        const double lowest = std::numeric_limits<T>::is_signed ? -limit : 0.0;
        if (!(d >= lowest && d < limit) || std::trunc(d) != d)
            return std::unexpected(DecodeError::corrupted(path, QStringLiteral("Number does not fit")));
        return static_cast<T>(d);
    }
};

template<>
struct Codec<QDateTime>
{
    static QJsonValue encode(const QDateTime& v) { return encodeDate(v); }
    static Decoded<QDateTime> decode(const QJsonValue& v, const QString& path) { return decodeDate(v, path); }
};

template<>
struct Codec<QByteArray>
{
    static QJsonValue encode(const QByteArray& v) { return encodeData(v); }
    static Decoded<QByteArray> decode(const QJsonValue& v, const QString& path)
    {
        return decodeData(v, path);
    }
};

template<class T>
struct Codec<QList<T>>
{
    static QJsonValue encode(const QList<T>& list)
    {
        QJsonArray out;
        for (const T& element : list)
            out.append(Codec<T>::encode(element));
        return out;
    }
    static Decoded<QList<T>> decode(const QJsonValue& v, const QString& path)
    {
        auto arr = array(v, path);
        if (!arr)
            return std::unexpected(arr.error());
        QList<T> out;
        out.reserve(arr->size());
        for (qsizetype i = 0; i < arr->size(); ++i) {
            auto element = Codec<T>::decode(arr->at(i), joinPath(path, i));
            if (!element)
                return std::unexpected(element.error());
            out.append(std::move(*element));
        }
        return out;
    }
};

// Sets are written as arrays; the canonical encoder gives them a stable order by sorting the encoded
// elements.
template<class T>
struct Codec<QSet<T>>
{
    static QJsonValue encode(const QSet<T>& set)
    {
        QList<T> sorted(set.begin(), set.end());
        std::sort(sorted.begin(), sorted.end());
        return Codec<QList<T>>::encode(sorted);
    }
    static Decoded<QSet<T>> decode(const QJsonValue& v, const QString& path)
    {
        auto list = Codec<QList<T>>::decode(v, path);
        if (!list)
            return std::unexpected(list.error());
        return QSet<T>(list->begin(), list->end());
    }
};

template<class T>
struct Codec<QMap<QString, T>>
{
    static QJsonValue encode(const QMap<QString, T>& map)
    {
        QJsonObject out;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out.insert(it.key(), Codec<T>::encode(it.value()));
        return out;
    }
    static Decoded<QMap<QString, T>> decode(const QJsonValue& v, const QString& path)
    {
        auto obj = object(v, path);
        if (!obj)
            return std::unexpected(obj.error());
        QMap<QString, T> out;
        for (auto it = obj->constBegin(); it != obj->constEnd(); ++it) {
            if (!isWellFormed(it.key()))
                return std::unexpected(
                    DecodeError::corrupted(path, QStringLiteral("Key is not valid Unicode")));
            auto element = Codec<T>::decode(it.value(), joinPath(path, it.key()));
            if (!element)
                return std::unexpected(element.error());
            out.insert(it.key(), std::move(*element));
        }
        return out;
    }
};

// Reads the members of one JSON object. The first failure is kept and later reads give default values, so a
// record's fromJson reads all its keys in a row and asks finish() once at the end.
class ObjectReader
{
public:
    ObjectReader(const QJsonValue& value, const QString& path);

    bool ok() const { return !m_error.has_value(); }
    const std::optional<DecodeError>& error() const { return m_error; }
    const QJsonObject& object() const { return m_object; }
    const QString& path() const { return m_path; }

    bool contains(const QString& key) const { return m_object.contains(key); }
    // Present and not null: what an "if present" read looks at.
    bool has(const QString& key) const;

    template<class T>
    T required(const QString& key)
    {
        if (!ok())
            return T{};
        if (!m_object.contains(key)) {
            fail(DecodeError::keyNotFound(m_path, key));
            return T{};
        }
        return take(Codec<T>::decode(m_object.value(key), joinPath(m_path, key)));
    }

    // Missing or null reads as absent; a value of the wrong kind fails the record.
    template<class T>
    std::optional<T> optional(const QString& key)
    {
        if (!ok() || !has(key))
            return std::nullopt;
        auto value = Codec<T>::decode(m_object.value(key), joinPath(m_path, key));
        if (!value) {
            fail(value.error());
            return std::nullopt;
        }
        return std::move(*value);
    }

    // An optional list or map that is missing reads as empty.
    template<class T>
    T optionalOrEmpty(const QString& key)
    {
        return optional<T>(key).value_or(T{});
    }

    void fail(const DecodeError& error)
    {
        if (ok())
            m_error = error;
    }

    template<class T>
    Decoded<T> finish(T value) const
    {
        if (m_error)
            return std::unexpected(*m_error);
        return value;
    }

private:
    template<class T>
    T take(Decoded<T> decoded)
    {
        if (!decoded) {
            fail(decoded.error());
            return T{};
        }
        return std::move(*decoded);
    }

    QJsonObject m_object;
    QString m_path;
    std::optional<DecodeError> m_error;
};

// Builds an object for writing; optional members are written only when present.
class ObjectWriter
{
public:
    template<class T>
    ObjectWriter& set(const QString& key, const T& value)
    {
        m_object.insert(key, Codec<T>::encode(value));
        return *this;
    }
    template<class T>
    ObjectWriter& setIfPresent(const QString& key, const std::optional<T>& value)
    {
        if (value)
            m_object.insert(key, Codec<T>::encode(*value));
        return *this;
    }
    QJsonObject object() const { return m_object; }
    operator QJsonValue() const { return m_object; }

private:
    QJsonObject m_object;
};

} // namespace Json
