/*
 * Compares, stores and hashes content types as plain values. The JSON form carries every field, so
 * a decoded type compares equal to the one written, and conformance is answered from the stored
 * supertypes alone.
 */
#include "TypeRef.h"

bool TypeRef::conforms(const QString& other) const
{
    return identifier == other || supertypes.contains(other);
}

QJsonValue TypeRef::toJson() const
{
    return Json::ObjectWriter()
        .set(QStringLiteral("identifier"), identifier)
        .set(QStringLiteral("isDeclared"), isDeclared)
        .set(QStringLiteral("supertypes"), supertypes)
        .set(QStringLiteral("extensions"), QList<QString>(extensions));
}

// Reads the same four keys that toJson writes, so a key renamed in one must be renamed in the
// other, or stored types stop reading back.
Decoded<TypeRef> TypeRef::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    TypeRef type;
    type.identifier = r.required<QString>(QStringLiteral("identifier"));
    type.isDeclared = r.required<bool>(QStringLiteral("isDeclared"));
    type.supertypes = r.required<QSet<QString>>(QStringLiteral("supertypes"));
    type.extensions = r.required<QList<QString>>(QStringLiteral("extensions"));
    return r.finish(std::move(type));
}

size_t qHash(const TypeRef& type, size_t seed)
{
    // The set hashes order-independently; equal values hash alike.
    return qHashMulti(seed, type.identifier, type.isDeclared,
                      qHashRangeCommutative(type.supertypes.begin(), type.supertypes.end()), type.extensions);
}
