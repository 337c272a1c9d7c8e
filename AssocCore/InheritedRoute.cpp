#include "InheritedRoute.h"

std::optional<AppRef> InheritedRoute::follow(const QString& identifier, const QStringList& ancestors,
                                             const Routed& routed, const OwnDefaults& ownDefaults)
{
    for (qsizetype nearest = 0; nearest < ancestors.size(); ++nearest) {
        std::optional<AppRef> app = routed(ancestors.at(nearest));
        if (!app)
            continue;
        // The desktop stopped at the type itself, or at an ancestor on the way, if it names Quorvalen on its
        // own: the file came for that type, which has no usable route.
        const QSet<QString>& own = ownDefaults();
        if (own.contains(identifier))
            return std::nullopt;
        for (qsizetype between = 0; between < nearest; ++between) {
            if (own.contains(ancestors.at(between)))
                return std::nullopt;
        }
        return app;
    }
    return std::nullopt;
}

std::optional<QString> InheritedRoute::heldThrough(const QString& identifier, const QStringList& ancestors,
                                                   const QSet<QString>& own)
{
    if (own.contains(identifier))
        return identifier;
    for (const QString& ancestor : ancestors) {
        if (own.contains(ancestor))
            return ancestor;
    }
    return std::nullopt;
}

QSet<QString> InheritedRoute::ownDefaults(const HandlerRegistry& registry, const ProxyApp& proxy)
{
    QSet<QString> types;
    for (const Association& association : registry.userDefaultsNaming(proxy.ref())) {
        if (!association.isScheme())
            types.insert(association.text());
    }
    return types;
}
