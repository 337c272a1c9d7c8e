#include "Association.h"

Association Association::fromKey(const QString& key)
{
    const qsizetype colon = key.indexOf(u':');
    if (colon >= 0)
        return urlScheme(key.left(colon).toLower());
    return contentType(key);
}

Decoded<Association> Association::fromJson(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        return std::unexpected(DecodeError::typeMismatch(path, QStringLiteral("a string")));
    return fromKey(value.toString());
}

size_t qHash(const Association& association, size_t seed)
{
    return qHashMulti(seed, static_cast<int>(association.kind()), association.text());
}
