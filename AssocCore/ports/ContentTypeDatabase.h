#pragma once

#include "TypeRef.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The desktop's database of content types, answered in TypeRef terms. Safe to call from any thread.
class ContentTypeDatabase
{
public:
    virtual ~ContentTypeDatabase() = default;

    // Every type that has the extension as a filename tag, in the database's order. An extension that no
    // type claims gives the dynamic type the desktop makes up for it.
    virtual QList<TypeRef> typesWithExtension(const QString& extension) const = 0;
    virtual std::optional<TypeRef> typeWithIdentifier(const QString& identifier) const = 0;
    // The database's own choice for a file name with this extension.
    virtual std::optional<TypeRef> preferredTypeForExtension(const QString& extension) const = 0;
    // The type of an existing file; none when the database has no real answer for it.
    virtual std::optional<TypeRef> typeOfFile(const QString& path) const = 0;
    // The types the type inherits from, nearest first, in the database's order; only those the desktop
    // gives their handlers to a type that has none of its own, never an abstract name.
    virtual QStringList ancestorsOfType(const QString& identifier) const = 0;
    // The stored names among these that the desktop now reads under another name, each with that name (see
    // TypeRenames); a database that never named a type otherwise keeps this default.
    virtual QHash<QString, QString> renamedTypes(const QStringList& storedNames) const
    {
        (void)storedNames;
        return {};
    }
    // A number that stays the same for as long as every answer stays the same; none when the database cannot
    // tell.
    virtual std::optional<quint64> generation() const { return std::nullopt; }
    // Reads now what the answers are made from, where that takes long, so it can be done beside other work.
    virtual void load() const {}
    // Whether answers come without reading first what they are made from.
    virtual bool isLoaded() const { return true; }

protected:
    ContentTypeDatabase() = default;
    ContentTypeDatabase(const ContentTypeDatabase&) = default;
    ContentTypeDatabase& operator=(const ContentTypeDatabase&) = default;
};
