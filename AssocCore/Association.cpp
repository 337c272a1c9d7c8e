/*
 * Parses association keys from text or JSON, and hashes associations.
 */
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
    const auto key = Json::decodeText(value, path);
    if (!key)
        return std::unexpected(key.error());
    return fromKey(*key);
}

size_t qHash(const Association& association, size_t seed)
{
    // The kind is hashed too, since a scheme and a content type may share their text.
    return qHashMulti(seed, static_cast<int>(association.kind()), association.text());
}
