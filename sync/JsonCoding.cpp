#include "JsonCoding.h"

#include <QTimeZone>

#include <algorithm>

namespace Json {

QString joinPath(const QString& path, const QString& component)
{
    return path.isEmpty() ? component : path + u'.' + component;
}

QString joinPath(const QString& path, qsizetype index)
{
    return path + u'[' + QString::number(index) + u']';
}

bool isWellFormed(const QString& text)
{
    return text.isValidUtf16();
}

Decoded<QString> decodeText(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        return std::unexpected(DecodeError::typeMismatch(path, QStringLiteral("a string")));
    QString text = value.toString();
    if (!isWellFormed(text))
        return std::unexpected(DecodeError::corrupted(path, QStringLiteral("String is not valid Unicode")));
    return text;
}

QDateTime earliestDate()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QDateTime latestDate()
{
    return QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
}

QDateTime wholeSeconds(const QDateTime& date)
{
    if (!date.isValid())
        return date;
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
}

namespace {

// "YYYY-MM-DDThh:mm:ss" then "Z" or "+hh:mm" / "-hh:mm", and nothing else. Matched by hand: a regular
// expression costs a compilation in every process that reads a date, the forwarding ones too.
bool isInternetDateTime(QStringView text)
{
    const auto digits = [&](qsizetype from, qsizetype count) {
        return text.size() >= from + count &&
               std::ranges::all_of(text.sliced(from, count), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    const auto at = [&](qsizetype i, char16_t c) { return i < text.size() && text[i] == c; };
    if (!(digits(0, 4) && at(4, u'-') && digits(5, 2) && at(7, u'-') && digits(8, 2) && at(10, u'T') &&
          digits(11, 2) && at(13, u':') && digits(14, 2) && at(16, u':') && digits(17, 2)))
        return false;
    if (text.size() == 20)
        return at(19, u'Z');
    return text.size() == 25 && (at(19, u'+') || at(19, u'-')) && digits(20, 2) && at(22, u':') &&
           digits(23, 2);
}

} // namespace

QJsonValue encodeDate(const QDateTime& date)
{
    return wholeSeconds(date).toString(Qt::ISODate);
}

Decoded<QDateTime> decodeDate(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        return std::unexpected(DecodeError::typeMismatch(path, QStringLiteral("an ISO 8601 date string")));
    // Internet date-time with whole seconds only: a fractional part makes the value unreadable.
    const QString text = value.toString();
    if (!isInternetDateTime(text))
        return std::unexpected(
            DecodeError::corrupted(path, QStringLiteral("Expected date string to be ISO8601-formatted.")));
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate).toUTC();
    // An offset can carry a four-digit year out of the range the encoder writes.
    if (!date.isValid() || date < earliestDate() || date > latestDate())
        return std::unexpected(
            DecodeError::corrupted(path, QStringLiteral("Expected date string to be ISO8601-formatted.")));
    return date;
}

QJsonValue encodeData(const QByteArray& data)
{
    return QString::fromLatin1(data.toBase64());
}

Decoded<QByteArray> decodeData(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        return std::unexpected(DecodeError::typeMismatch(path, QStringLiteral("a Base64 string")));
    const QByteArray text = value.toString().toLatin1();
    if (text.size() % 4 != 0)
        return std::unexpected(
            DecodeError::corrupted(path, QStringLiteral("Encountered Data is not valid Base64.")));
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::unexpected(
            DecodeError::corrupted(path, QStringLiteral("Encountered Data is not valid Base64.")));
    return *result;
}

Decoded<QJsonObject> object(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        return std::unexpected(DecodeError::typeMismatch(path, QStringLiteral("an object")));
    return value.toObject();
}

Decoded<QJsonArray> array(const QJsonValue& value, const QString& path)
{
    if (!value.isArray())
        return std::unexpected(DecodeError::typeMismatch(path, QStringLiteral("an array")));
    return value.toArray();
}

ObjectReader::ObjectReader(const QJsonValue& value, const QString& path)
    : m_path(path)
{
    if (value.isObject())
        m_object = value.toObject();
    else
        m_error = DecodeError::typeMismatch(path, QStringLiteral("an object"));
}

bool ObjectReader::has(const QString& key) const
{
    const auto it = m_object.constFind(key);
    return it != m_object.constEnd() && !it->isNull() && !it->isUndefined();
}

} // namespace Json
