#pragma once

#include "AppRef.h"
#include "Association.h"
#include "CancellationToken.h"
#include "DiscoveredTypes.h"
#include "HandlerRegistry.h"
#include "ProxyApp.h"
#include "ResolvedTarget.h"
#include "Route.h"
#include "Runner.h"
#include "Target.h"
#include "TypeDiscovery.h"
#include "UTIResolver.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The picture of the current default handlers that the lists are drawn from. An immutable value: a full read
// builds one from scratch, app scan included; a refresh derives a new one after a handler change, asking the
// desktop again only about what the change touches. Both run on the caller's thread.
struct HandlerCache
{
    // Target key → how it resolves; only targets whose extension resolved.
    QHash<QString, ResolvedTarget> resolved;
    // Target key → the app that opens its association now.
    QHash<QString, AppRef> handlers;
    // Association key → the app that opens it now.
    QHash<QString, AppRef> handlersByAssociation;
    // Association key → the apps that can open it, exactly as the registry lists them. An entry, even an
    // empty one, also marks the association as asked about.
    QHash<QString, QList<AppRef>> candidates;
    // Content type → its extensions (two or more, plain string order) that resolve back to it.
    QHash<QString, QStringList> sharedExtensions;
    // Bundle identifier of a recorded runner → the installed app found for it.
    QHash<QString, AppRef> runners;
    // The bundle identifiers of the recorded runners looked for, found or not: a runner not among them was
    // never looked for, so nothing is known of whether it is installed.
    QSet<QString> askedRunners;
    // The apps the routes lead to, one per bundle identifier, in route order.
    QList<AppRef> routeApps;
    // Content type of a route → the app the route resolves to.
    QHash<QString, AppRef> routeTargets;
    // Content type Quorvalen holds only through a type it inherits from, with no usable route of its own →
    // the app of the route it follows there (InheritedRoute): where its files go.
    QHash<QString, AppRef> inheritedRouteTargets;
    // Content type Quorvalen holds with no route to go by, of its own or followed → the type whose default
    // line of its own names Quorvalen for it: itself, or the nearest type it inherits from with one
    // (InheritedRoute::heldThrough). Where that type asks every time, its files ask too.
    QHash<QString, QString> heldThrough;
    // Who opens "https" links; Quorvalen while it holds the browser slot.
    std::optional<AppRef> browserHolder;
    // Apps for "https" links and for HTML files, Quorvalen left out, by name.
    QList<AppRef> browserCandidates;
    QList<AppRef> htmlCandidates;
    DiscoveredTypes discovered;

    // A full read. A cancelled token stops it before its next target; what was gathered so far comes back
    // (runners, routes and the browser fields are then still empty).
    static HandlerCache read(const QList<Target>& targets, const QList<Runner>& runners,
                             const QList<Route>& routes, HandlerRegistry& registry,
                             const UTIResolver& resolver, const TypeDiscovery& discovery,
                             const ProxyApp& proxy,
                             const CancellationToken& cancellation = CancellationToken::none());

    // A new cache for after a change of `changed`; this one stays as it is. Never scans and never empties the
    // registry's cache. Runners of bundle identifiers not looked for yet (named since the last read) are
    // looked for now.
    HandlerCache refreshed(const QList<Association>& changed, const QList<Target>& targets,
                           const QList<Runner>& runners, const QList<Route>& routes,
                           const HandlerRegistry& registry, const UTIResolver& resolver,
                           const ProxyApp& proxy) const;

    bool operator==(const HandlerCache&) const = default;

private:
    // What including one target did.
    struct Inclusion
    {
        // The key of the target's association; empty when the target did not resolve.
        QString associationKey;
        // The default app asked for just now; absent when the association was already known.
        std::optional<std::optional<AppRef>> askedDefault;
    };

    // `resolve` gives an extension's resolution, or null; what it points to lasts until its next call.
    template<class Resolve>
    Inclusion include(const Target& target, const HandlerRegistry& registry, Resolve&& resolve);
    // Looks for each runner whose bundle identifier is neither found nor among `known`.
    void findRunners(const QList<Runner>& recorded, const HandlerRegistry& registry,
                     const QSet<QString>& known);
    void resolveRoutes(const QList<Route>& routes, const HandlerRegistry& registry,
                       const QSet<QString>& keeping);
    // Finds, after the handlers and routes, the routes the types Quorvalen holds through others follow, and
    // for the types left without one, the type that holds them.
    void followRoutes(const HandlerRegistry& registry, const TypeResolving& types, const ProxyApp& proxy);
    static QList<AppRef> unique(const QList<AppRef>& apps);
};
