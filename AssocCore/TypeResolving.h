#pragma once

#include "TypeRef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Questions to the desktop's type database. Safe to call from any thread.
class TypeResolving
{
public:
    virtual ~TypeResolving() = default;

    // Every content type the extension maps to.
    virtual QList<TypeRef> typesForExtension(const QString& extension) const = 0;
    virtual std::optional<TypeRef> type(const QString& identifier) const = 0;
    // The one type the desktop itself prefers for the extension.
    virtual std::optional<TypeRef> preferredTypeForExtension(const QString& extension) const = 0;
    // The content type of an existing file.
    virtual std::optional<TypeRef> contentType(const QUrl& file) const = 0;
    // The content types the type inherits from, directly or through others, nearest first, in the
    // database's order: those whose handlers the desktop gives a type that has none of its own. No abstract
    // name is among them.
    virtual QStringList ancestors(const QString& identifier) const = 0;
    // A number that stays the same for as long as every answer stays the same; none when it cannot be told.
    virtual std::optional<quint64> generation() const { return std::nullopt; }
    // Reads now what the answers are made from, where that takes long, so it can be done beside other work.
    virtual void load() const {}
    // Whether answers come without reading first what they are made from.
    virtual bool isLoaded() const { return true; }

protected:
    TypeResolving() = default;
    TypeResolving(const TypeResolving&) = default;
    TypeResolving& operator=(const TypeResolving&) = default;
};
