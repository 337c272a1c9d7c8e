#include "JsonCoding.h"

#include <QRegularExpression>
#include <QTimeZone>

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

QJsonValue encodeDate(const QDateTime& date)
{
    return wholeSeconds(date).toString(Qt::ISODate);
}

Decoded<QDateTime> decodeDate(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        return std::unexpected(DecodeError::typeMismatch(path, QStringLiteral("an ISO 8601 date string")));
    // Internet date-time with whole seconds only: a fractional part makes the value unreadable.
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(Z|[+-]\d{2}:\d{2})$)"));
    const QString text = value.toString();
    const auto match = form.match(text);
    if (!match.hasMatch())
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
