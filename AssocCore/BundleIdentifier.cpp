#include "BundleIdentifier.h"

#include <algorithm>

bool BundleIdentifier::isPlain(const QString& identifier)
{
    // Two or more parts of letters, digits, "_" and "-", joined by dots. Matched by hand: a regular
    // expression costs a compilation in every process that asks, the forwarding ones too.
    const auto plainCharacter = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_' || c == u'-';
    };
    const QList<QStringView> parts = QStringView(identifier).split(u'.');
    return parts.size() >= 2 && std::ranges::all_of(parts, [&](QStringView part) {
               return !part.isEmpty() && std::ranges::all_of(part, plainCharacter);
           });
}
