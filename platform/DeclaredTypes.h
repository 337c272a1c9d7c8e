#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class MimeBridge;
class TypeResolving;

// What Quorvalen's own bundle declares it can open: every declared content type of the extensions in the
// built-in categories, HTML, and web links. Made at build time into Info.plist (and nowhere else: the
// desktop entry declares nothing).
struct DeclaredTypes
{
    QStringList contentTypes;
    QStringList schemes;

    // `groupsJson` is the built-in categories file.
    static DeclaredTypes fromCategories(const QByteArray& groupsJson, const TypeResolving& types,
                                        const MimeBridge& bridge);

    // The Info values that declare the types, the URL schemes and the drag payload's exported type.
    QVariantMap infoValues(const QString& bundleIdentifier) const;

    static QString dragTypeIdentifier(const QString& bundleIdentifier);

    bool operator==(const DeclaredTypes&) const = default;
};
