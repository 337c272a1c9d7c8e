#include "HandlerCache.h"

#include "InheritedRoute.h"
#include "Signposts.h"

#include <QScopeGuard>
#include <QtConcurrentRun>

#include <algorithm>

namespace {

const QString https = QStringLiteral("https");

// Discovered texts in a fixed order, so two reads of the same desktop walk the same way.
QStringList sorted(const QSet<QString>& texts)
{
    QStringList out(texts.cbegin(), texts.cend());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

HandlerCache HandlerCache::read(const QList<Target>& targets, const QList<Runner>& runners,
                                const QList<Route>& routes, HandlerRegistry& registry,
                                const UTIResolver& resolver, const TypeDiscovery& discovery,
                                const ProxyApp& proxy, const CancellationToken& cancellation)
{
    // Every app is looked up afresh: an app may have been installed, moved or removed since the last read.
    // The first read also loads the type database, which the app scan needs first; it is loaded meanwhile,
    // as the two read different files.
    const bool firstLoad = !resolver.types().isLoaded();
    std::optional<QFuture<void>> typesLoaded;
    if (firstLoad)
        typesLoaded = QtConcurrent::run([&resolver] { resolver.types().load(); });
    registry.invalidate();
    if (typesLoaded)
        typesLoaded->waitForFinished();
    const std::shared_ptr<void> still = registry.holdStill();

    // The app scan then reads every app's types for the first time, so it runs beside the inclusion of the
    // given targets, which do not hang on it. A later scan mostly finds what it knew, and is quicker run here
    // than handed to another thread. What it finds is included after the given targets.
    HandlerCache cache;
    const auto scan = [&discovery] {
        return Signposts::interval("App scan", [&] { return discovery.discover(); });
    };
    std::optional<QFuture<DiscoveredTypes>> scanning;
    if (firstLoad) {
        scanning = QtConcurrent::run([&scan, token = CancellationToken::current()] {
            const CancellationToken::Scope scope(token);
            return scan();
        });
    } else {
        cache.discovered = scan();
    }

    // Room for every target known so far: on a first read, what the scan finds is not known yet.
    const qsizetype expected =
        targets.size() + cache.discovered.extensions.size() + cache.discovered.schemes.size();
    QList<Target> included;
    QSet<Target> seen;
    included.reserve(expected);
    const auto add = [&](const std::optional<Target>& target) {
        if (target && !seen.contains(*target)) {
            seen.insert(*target);
            included.append(*target);
        }
    };

    // One resolution per extension text, also for a text met both as a target and as a sibling extension
    // of a type; an extension without a type is remembered too. Kept for the next read while the types
    // answer the same: a read that finds every text there changes nothing in it (and copies nothing).
    UTIResolver::Resolutions kept = resolver.keptResolutions();
    QHash<QString, std::optional<ResolvedTarget>>& memo = kept.byText;
    if (memo.isEmpty())
        memo.reserve(expected * 2);
    const auto keep = qScopeGuard([&] { resolver.keepResolutions(std::move(kept)); });
    const auto resolve = [&](const QString& text) -> const ResolvedTarget* {
        auto known = memo.constFind(text);
        if (known == memo.constEnd())
            known = memo.insert(text, resolver.resolve(text));
        return *known ? &**known : nullptr;
    };
    // Includes the targets from `first` on; false when the read was cancelled first.
    const auto includeFrom = [&](qsizetype first) {
        for (qsizetype i = first; i < included.size(); ++i) {
            if (cancellation.isCancelled())
                return false;
            cache.include(included[i], registry, resolve);
        }
        return true;
    };

    cache.resolved.reserve(expected);
    cache.handlers.reserve(expected);
    cache.handlersByAssociation.reserve(expected);
    cache.candidates.reserve(expected);

    for (const Target& target : targets)
        add(target);
    const bool givenIncluded = includeFrom(0);
    if (scanning)
        cache.discovered = scanning->result();
    if (!givenIncluded)
        return cache;
    const qsizetype given = included.size();
    if (scanning) {
        // Room for what the scan found, now that it is known: growing tables copy everything already in them.
        const qsizetype found = given + cache.discovered.extensions.size() + cache.discovered.schemes.size();
        included.reserve(found);
        seen.reserve(found);
        memo.reserve(found * 2);
        cache.resolved.reserve(found);
        cache.handlers.reserve(found);
        cache.handlersByAssociation.reserve(found);
        cache.candidates.reserve(found);
    }
    for (const QString& extension : sorted(cache.discovered.extensions))
        add(Target::parse(extension, Target::Kind::FileExtension));
    for (const QString& scheme : sorted(cache.discovered.schemes))
        add(Target::parse(scheme, Target::Kind::UrlScheme));
    if (!includeFrom(given))
        return cache;

    cache.findRunners(runners, registry, {});
    cache.resolveRoutes(routes, registry, {});
    cache.followRoutes(registry, resolver.types(), proxy);

    cache.browserHolder = registry.defaultApplicationForScheme(https);
    cache.browserCandidates = byName(proxy.withoutSelf(registry.applicationsForScheme(https)));
    if (const auto html = resolve(QStringLiteral("html")))
        cache.htmlCandidates = byName(proxy.withoutSelf(registry.applications(html->association())));
    return cache;
}

HandlerCache HandlerCache::refreshed(const QList<Association>& changed, const QList<Target>& targets,
                                     const QList<Runner>& runners, const QList<Route>& routes,
                                     const HandlerRegistry& registry, const UTIResolver& resolver,
                                     const ProxyApp& proxy) const
{
    HandlerCache copy = *this;

    QSet<QString> changedKeys;
    for (const Association& association : changed)
        changedKeys.insert(association.key());

    // One default-app question per association and refresh, whoever asks first.
    QHash<QString, std::optional<AppRef>> answers;

    std::optional<ResolvedTarget> last;
    const auto resolve = [&](const QString& text) -> const ResolvedTarget* {
        last = resolver.resolve(text);
        return last ? &*last : nullptr;
    };
    for (const Target& target : targets) {
        if (copy.resolved.contains(target.key()))
            continue;
        const Inclusion inclusion = copy.include(target, registry, resolve);
        if (inclusion.associationKey.isEmpty())
            continue;
        changedKeys.insert(inclusion.associationKey);
        if (inclusion.askedDefault)
            answers.insert(inclusion.associationKey, *inclusion.askedDefault);
    }

    if (!changedKeys.isEmpty()) {
        // A type without a default of its own takes its parent's on the desktop: it changes with the parent.
        const auto inheritsAChange = [&](const ResolvedTarget& target) {
            return target.type && std::ranges::any_of(target.type->supertypes, [&](const QString& supertype) {
                       return changedKeys.contains(supertype);
                   });
        };
        for (auto entry = copy.resolved.cbegin(); entry != copy.resolved.cend(); ++entry) {
            const Association association = entry->association();
            const QString associationKey = association.key();
            if (!changedKeys.contains(associationKey) && !inheritsAChange(*entry))
                continue;
            auto answer = answers.constFind(associationKey);
            if (answer == answers.constEnd())
                answer = answers.insert(associationKey, registry.defaultApplication(association));
            if (*answer)
                copy.handlers.insert(entry.key(), **answer);
            else
                copy.handlers.remove(entry.key());
        }
        for (auto answer = answers.cbegin(); answer != answers.cend(); ++answer) {
            if (*answer)
                copy.handlersByAssociation.insert(answer.key(), **answer);
            else
                copy.handlersByAssociation.remove(answer.key());
        }
    }

    // Routes of changed content types are resolved again; a changed scheme does not touch any route.
    QSet<QString> keeping;
    for (const Route& route : routes)
        keeping.insert(route.typeIdentifier);
    for (const QString& key : std::as_const(changedKeys)) {
        if (!key.endsWith(u':'))
            keeping.remove(key);
    }
    copy.resolveRoutes(routes, registry, keeping);
    // Any change may have given a type a line of its own, or its parent a route: followed afresh.
    copy.followRoutes(registry, resolver.types(), proxy);
    // A runner named since the last read (a profile entry just picked, say) is looked for like a new target.
    copy.findRunners(runners, registry, askedRunners);

    copy.browserHolder = registry.defaultApplicationForScheme(https);
    return copy;
}

template<class Resolve>
HandlerCache::Inclusion HandlerCache::include(const Target& target, const HandlerRegistry& registry,
                                              Resolve&& resolve)
{
    std::optional<ResolvedTarget> scheme;
    const ResolvedTarget* resolution = nullptr;
    if (target.isScheme())
        resolution = &scheme.emplace(ResolvedTarget::scheme(target.text()));
    else
        resolution = resolve(target.text());
    if (!resolution)
        return {};

    // Stored first: the sibling resolutions below may replace what `resolution` points to.
    const QString key = target.key();
    const ResolvedTarget& stored = *resolved.insert(key, *resolution);

    const Association association = stored.association();
    const QString associationKey = association.key();
    if (candidates.contains(associationKey)) {
        if (const auto holder = handlersByAssociation.constFind(associationKey);
            holder != handlersByAssociation.constEnd())
            handlers.insert(key, *holder);
        else
            handlers.remove(key);
        return {associationKey, std::nullopt};
    }

    const std::optional<AppRef> holder = registry.defaultApplication(association);
    if (holder) {
        handlers.insert(key, *holder);
        handlersByAssociation.insert(associationKey, *holder);
    } else {
        handlers.remove(key);
        handlersByAssociation.remove(associationKey);
    }
    candidates.insert(associationKey, registry.applications(association));

    if (stored.type) {
        const TypeRef& type = *stored.type;
        QStringList shared;
        for (const QString& extension : type.extensions) {
            const ResolvedTarget* own = resolve(extension);
            if (own && own->type && own->type->identifier == type.identifier)
                shared.append(extension);
        }
        if (shared.size() >= 2) {
            std::sort(shared.begin(), shared.end());
            sharedExtensions.insert(type.identifier, shared);
        }
    }
    return {associationKey, holder};
}

void HandlerCache::findRunners(const QList<Runner>& recorded, const HandlerRegistry& registry,
                               const QSet<QString>& known)
{
    // A later runner of a bundle identifier is asked about only while no earlier one was found.
    for (const Runner& runner : recorded) {
        if (runners.contains(runner.bundleID) || known.contains(runner.bundleID))
            continue;
        askedRunners.insert(runner.bundleID);
        if (auto app = registry.application(runner))
            runners.insert(runner.bundleID, *app);
    }
}

void HandlerCache::resolveRoutes(const QList<Route>& routes, const HandlerRegistry& registry,
                                 const QSet<QString>& keeping)
{
    QHash<QString, AppRef> next;
    for (const Route& route : routes) {
        if (keeping.contains(route.typeIdentifier)) {
            if (const auto known = routeTargets.constFind(route.typeIdentifier);
                known != routeTargets.constEnd()) {
                next.insert(route.typeIdentifier, *known);
                continue;
            }
        }
        if (auto app = route.resolveTarget(registry))
            next.insert(route.typeIdentifier, *app);
    }

    QList<AppRef> apps;
    for (const Route& route : routes) {
        if (const auto app = next.constFind(route.typeIdentifier); app != next.constEnd())
            apps.append(*app);
    }
    routeTargets = std::move(next);
    routeApps = unique(apps);
}

void HandlerCache::followRoutes(const HandlerRegistry& registry, const TypeResolving& types,
                                const ProxyApp& proxy)
{
    inheritedRouteTargets.clear();
    heldThrough.clear();
    const auto routed = [&](const QString& identifier) -> std::optional<AppRef> {
        const auto app = routeTargets.constFind(identifier);
        if (app == routeTargets.constEnd() || proxy.isSelf(*app))
            return std::nullopt;
        return *app;
    };
    std::optional<QSet<QString>> own;
    const auto ownDefaults = [&]() -> const QSet<QString>& {
        if (!own)
            own = InheritedRoute::ownDefaults(registry, proxy);
        return *own;
    };
    for (auto held = handlersByAssociation.cbegin(); held != handlersByAssociation.cend(); ++held) {
        if (!proxy.isSelf(*held))
            continue;
        const Association association = Association::fromKey(held.key());
        if (association.isScheme() || routed(association.text()))
            continue;
        const QString& type = association.text();
        const QStringList ancestors = types.ancestors(type);
        if (!routeTargets.isEmpty()) {
            if (auto app = InheritedRoute::follow(type, ancestors, routed, ownDefaults)) {
                inheritedRouteTargets.insert(type, *app);
                continue;
            }
        }
        if (auto holding = InheritedRoute::heldThrough(type, ancestors, ownDefaults()))
            heldThrough.insert(type, *holding);
    }
}

QList<AppRef> HandlerCache::unique(const QList<AppRef>& apps)
{
    QList<AppRef> out;
    QSet<QString> seen;
    for (const AppRef& app : apps) {
        if (!seen.contains(app.bundleID)) {
            seen.insert(app.bundleID);
            out.append(app);
        }
    }
    return out;
}
