/*
 * Collects the content types a bundle declares by walking its document types in order, taking the
 * listed identifiers first and then the types its extensions resolve to. Both sources feed one
 * list that drops repeats. Malformed lists are skipped whole, never in part.
 */
#include "BundleDeclarations.h"

#include "BundleInfo.h"
#include "UTIResolver.h"

#include <QSet>
#include <QVariantList>

#include <algorithm>
#include <optional>

namespace {

// The whole value as a list of T, or none when it is not a list or any element is of another kind.
std::optional<QVariantList> wholeList(const QVariant& value, QMetaType::Type elementType)
{
    // A missing key gives an invalid variant, which ends here too.
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QVariantList list = value.toList();
    // An empty list passes and simply adds nothing.
    if (!std::ranges::all_of(list, [&](const QVariant& element) { return element.typeId() == elementType; }))
        return std::nullopt;
    return list;
}

} // namespace

QStringList BundleDeclarations::types(const BundleInfo& bundle, const UTIResolver& resolver)
{
    QStringList out;
    QSet<QString> seen;
    // The set answers whether an identifier was seen, the list keeps the order: a, b, a gives a,
    // b.
    const auto add = [&](const QString& identifier) {
        if (!seen.contains(identifier)) {
            seen.insert(identifier);
            out.append(identifier);
        }
    };
    const auto documentTypes =
        wholeList(bundle.value(QStringLiteral("CFBundleDocumentTypes")), QMetaType::QVariantMap);
    // One element that is not a map discards all document types, while a bad list inside a
    // document type costs only that list.
    if (!documentTypes)
        return out;
    for (const QVariant& element : *documentTypes) {
        const QVariantMap documentType = element.toMap();
        if (const auto identifiers =
                wholeList(documentType.value(QStringLiteral("LSItemContentTypes")), QMetaType::QString)) {
            for (const QVariant& identifier : *identifiers)
                add(identifier.toString());
        }
        // Read in addition to the identifiers above, not only when those are missing.
        if (const auto extensions =
                wholeList(documentType.value(QStringLiteral("CFBundleTypeExtensions")), QMetaType::QString)) {
            for (const QVariant& extension : *extensions) {
                for (const TypeRef& type :
                     resolver.types().typesForExtension(UTIResolver::normalize(extension.toString())))
                    add(type.identifier);
            }
        }
    }
    return out;
}
