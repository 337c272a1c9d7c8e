#pragma once

#include "Association.h"
#include "Target.h"
#include "TypeRef.h"

#include <QList>

#include <optional>

// A target joined to the content type it resolves to, with the other types its extension maps to.
struct ResolvedTarget
{
    Target target;
    std::optional<TypeRef> type;
    QList<TypeRef> alternates;

    // A scheme target, text used as given.
    static ResolvedTarget scheme(const QString& scheme) { return {Target::scheme(scheme), std::nullopt, {}}; }
    static ResolvedTarget ext(const QString& extension, const TypeRef& type,
                              const QList<TypeRef>& alternates = {})
    {
        return {Target::ext(extension), type, alternates};
    }

    QString key() const { return target.key(); }
    QString id() const { return key(); }
    std::optional<QString> typeIdentifier() const;
    // For an extension without a type, the extension stands in for the missing identifier.
    Association association() const;
    bool isDynamic() const { return type && !type->isDeclared; }
    // Whether the default-browser setting, not a per-type setting, decides this target.
    bool isBrowserOwned() const;

    bool operator==(const ResolvedTarget&) const = default;
};

size_t qHash(const ResolvedTarget& resolved, size_t seed = 0);
