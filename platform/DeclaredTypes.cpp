/*
 * Gathers the content types and URL schemes an application bundle claims, and shapes them as Info
 * values. The extensions in the category groups are looked up as types, and those that pass the
 * filter are collected in order, without repeats. infoValues() only reshapes the two lists, so
 * they must be filled before it is called.
 */
#include "DeclaredTypes.h"

#include "MimeBridge.h"
#include "TypeResolving.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QVariantList>

DeclaredTypes DeclaredTypes::fromCategories(const QByteArray& groupsJson, const TypeResolving& types,
                                            const MimeBridge& bridge)
{
    DeclaredTypes declared;
    QSet<QString> seen;
    // The set answers whether a type was met before, and the list keeps the order of first
    // meeting. Two extensions that share one type add it once.
    const auto add = [&](const QString& identifier) {
        if (!seen.contains(identifier)) {
            seen.insert(identifier);
            declared.contentTypes.append(identifier);
        }
    };
    // Bytes that do not parse, or hold no array, leave no groups here; the result is then just
    // HTML and the two web schemes.
    const QJsonArray groups = QJsonDocument::fromJson(groupsJson).array();
    for (const QJsonValue& group : groups) {
        if (group[QLatin1String("kind")].toString() != QLatin1String("extension"))
            continue;
        for (const QJsonValue& target : group[QLatin1String("targets")].toArray()) {
            // A dynamic type is not a type the system knows, so there is nothing to declare for it.
            for (const TypeRef& type : types.typesForExtension(target.toString())) {
                if (type.isDeclared)
                    add(type.identifier);
            }
        }
    }
    // Goes through the same check, so HTML is not listed twice when a category already brought it
    // in.
    add(bridge.identifier(QStringLiteral("text/html")));
    declared.schemes = {QStringLiteral("http"), QStringLiteral("https")};
    return declared;
}

QVariantMap DeclaredTypes::infoValues(const QString& bundleIdentifier) const
{
    QVariantList identifiers;
    for (const QString& identifier : contentTypes)
        identifiers.append(identifier);
    QVariantList schemeList;
    for (const QString& scheme : schemes)
        schemeList.append(scheme);
    return {
        {QStringLiteral("CFBundleDocumentTypes"),
         QVariantList{QVariantMap{{QStringLiteral("LSItemContentTypes"), identifiers}}}},
        {QStringLiteral("CFBundleURLTypes"),
         QVariantList{QVariantMap{{QStringLiteral("CFBundleURLSchemes"), schemeList}}}},
        {QStringLiteral("UTExportedTypeDeclarations"),
         QVariantList{
             QVariantMap{{QStringLiteral("UTTypeIdentifier"), dragTypeIdentifier(bundleIdentifier)},
                         {QStringLiteral("UTTypeConformsTo"), QVariantList{QStringLiteral("public.data")}}}}},
    };
}

QString DeclaredTypes::dragTypeIdentifier(const QString& bundleIdentifier)
{
    // "org.example.app" becomes "org.example.app.file-extensions".
    return bundleIdentifier + QStringLiteral(".file-extensions");
}
