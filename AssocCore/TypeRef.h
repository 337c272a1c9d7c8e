#pragma once

#include "JsonCoding.h"

#include <QSet>
#include <QString>
#include <QStringList>

// One content type as the type database describes it.
struct TypeRef
{
    QString identifier;
    // False for a dynamic type made up for an extension no declaration names.
    bool isDeclared = false;
    // Every type this one conforms to, directly or through others.
    QSet<QString> supertypes;
    // The type's filename extensions, in the database's order.
    QStringList extensions;

    static inline const QString sourceCode = QStringLiteral("public.source-code");
    static inline const QString text = QStringLiteral("public.text");

    // Exact comparison; no lookup in the type database.
    bool conforms(const QString& identifier) const;

    bool operator==(const TypeRef&) const = default;

    QJsonValue toJson() const;
    static Decoded<TypeRef> fromJson(const QJsonValue& value, const QString& path);
};

size_t qHash(const TypeRef& type, size_t seed = 0);
