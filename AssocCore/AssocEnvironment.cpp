/*
 * Builds the services and stores of the association library and hands out the objects that work on
 * them. `live` depends on its order: the key and the folders come first, then the ledger made from
 * both, and only then the stores that take them. The engine, router, uninstaller, browser slot and
 * reconciler are made anew on each call over the same shared registry. The cache functions run
 * detached on their own copies, and `relocated` rebuilds just the portable stores for other
 * folders.
 */
#include "AssocEnvironment.h"

#include "Async.h"
#include "BundleInfo.h"
#include "FileBaselineStore.h"
#include "FileRouteStore.h"
#include "FileSnapshotStore.h"
#include "InstalledAppScanner.h"
#include "IntegrityKey.h"
#include "LaunchServicesRegistry.h"
#include "LaunchServicesTypes.h"
#include "LaunchServicesWriter.h"
#include "Signposts.h"

namespace {

// The five stores of the portable folder. Only the two guarded files go through the ledger; none of them
// reads its file here.
struct PortableStores
{
    GroupStore groups;
    ProfileStore profiles;
    WebRoutingStore webRouting;
    ChooserStore choosers;
    AppGroupStore appGroups;

    // `live` and `relocated` both build the stores here, so the two cannot disagree on which file
    // belongs to which store. An absent ledger is passed on as it is to the two guarded stores.
    PortableStores(const Locations& locations, const std::optional<QString>& builtInGroupsFile,
                   const std::optional<IntegrityLedger>& ledger)
        : groups{locations.groupsFile(), builtInGroupsFile}
        , profiles{locations.profilesFile()}
        , webRouting(locations.webRoutingFile(), ledger)
        , choosers(locations.choosersFile(), ledger)
        , appGroups{locations.appGroupsFile()}
    {}
};

} // namespace

// Takes its arguments as they are, without a check. The registry and the discovery must not be
// null, since the cache functions dereference them; the ledger may be absent.
AssocEnvironment::AssocEnvironment(ProxyApp proxy, std::shared_ptr<HandlerRegistry> registry,
                                   std::shared_ptr<HandlerWriter> writer, UTIResolver resolver,
                                   std::shared_ptr<const TypeDiscovery> discovery, Locations locations,
                                   std::shared_ptr<RouteStoring> routes,
                                   std::shared_ptr<SnapshotStoring> snapshots,
                                   std::shared_ptr<BaselineStoring> baselines, GroupStore groupStore,
                                   ProfileStore profileStore, WebRoutingStore webRoutingStore,
                                   ChooserStore chooserStore, AppGroupStore appGroupStore, SyncSettings sync,
                                   RouterSettings routerMode, std::optional<IntegrityLedger> ledger)
    : m_proxy(std::move(proxy))
    , m_registry(std::move(registry))
    , m_writer(std::move(writer))
    , m_resolver(std::move(resolver))
    , m_discovery(std::move(discovery))
    , m_locations(std::move(locations))
    , m_routes(std::move(routes))
    , m_snapshots(std::move(snapshots))
    , m_baselines(std::move(baselines))
    , m_groupStore(std::move(groupStore))
    , m_profileStore(std::move(profileStore))
    , m_webRoutingStore(std::move(webRoutingStore))
    , m_chooserStore(std::move(chooserStore))
    , m_appGroupStore(std::move(appGroupStore))
    , m_sync(std::move(sync))
    , m_routerMode(std::move(routerMode))
    , m_ledger(std::move(ledger))
{}

AssocEnvironment AssocEnvironment::live(const ProxyApp& proxy,
                                        const std::optional<QString>& builtInGroupsFile,
                                        std::shared_ptr<UserDefaults> defaults, const PlatformPorts& ports)
{
    // One key must exist before anything is signed or checked with it.
    const IntegrityKey key = liveKey(ports);
    return live(proxy, builtInGroupsFile, std::move(defaults), ports, key);
}

IntegrityKey AssocEnvironment::liveKey(const PlatformPorts& ports)
{
    // Passing no sync folder keeps the user defaults out of this call; only the local folder is
    // taken from the result.
    const Locations locations = Locations::standard(std::nullopt);
    return IntegrityKey::live(locations.local, BundleInfo::main(), *ports.keychain);
}

AssocEnvironment AssocEnvironment::live(const ProxyApp& proxy,
                                        const std::optional<QString>& builtInGroupsFile,
                                        std::shared_ptr<UserDefaults> defaults, const PlatformPorts& ports,
                                        const IntegrityKey& key)
{
    // The registry reads through the same handlers port that the writer below writes through.
    auto registry = std::make_shared<LaunchServicesRegistry>(ports.handlers);

    // Copies the pointer instead of moving it, because the router settings below still need it; a
    // moved-from shared pointer would be null there.
    SyncSettings sync(defaults);
    // The environment overrides come first; nothing below moves the folders chosen here.
    const Locations locations = Locations::standard(sync.syncDirectory());

    // The baselines and the two guarded portable stores get this ledger, while the route and
    // snapshot stores take the key directly. All of them therefore rest on one key.
    const IntegrityLedger ledger(locations.integrityDirectory(), key);

    // A write is read back from the desktop itself; the registry of the reads may answer from an index.
    std::shared_ptr<const HandlerRegistry> readBack = registry;
    // Without a port of its own for reading back, the writer shares the registry object made
    // above.
    if (ports.readBack)
        readBack = std::make_shared<LaunchServicesRegistry>(ports.readBack);
    auto writer = std::make_shared<LaunchServicesWriter>(std::move(readBack), ports.handlers);
    UTIResolver resolver(std::make_shared<LaunchServicesTypes>(ports.contentTypes));
    auto scanner = std::make_shared<InstalledAppScanner>(InstalledAppScanner::defaultSearchPaths(),
                                                         InstalledAppScanner::defaultMaxDepth, ports.bundles);

    // What an earlier version stored under a type's name is read under the name the desktop reads now.
    const TypeRenames renames = [types = ports.contentTypes](const QStringList& stored) {
        // The lambda owns a copy of the port's pointer, so it does not depend on the `ports`
        // reference once this function has returned.
        return types->renamedTypes(stored);
    };
    // Routes, snapshots and baselines get the same renaming, so a renamed type carries one name in
    // all three. If one store were left out, its entries could no longer be matched with those of
    // the others.
    auto routes = std::make_shared<FileRouteStore>(locations.routesFile(), key, renames);
    auto snapshots =
        std::make_shared<FileSnapshotStore>(locations.snapshotsDirectory(), key, keptSnapshots, renames);
    auto baselines = std::make_shared<FileBaselineStore>(locations.baselinesFile(), ledger, renames);

    PortableStores portable(locations, builtInGroupsFile, ledger);
    // The last use of the defaults, so the pointer can be moved here.
    RouterSettings routerMode(std::move(defaults));

    // The registry may be moved although the writer may read through it too: `readBack` took its
    // own reference earlier. The locations and the ledger are const and are copied.
    return AssocEnvironment(proxy, std::move(registry), std::move(writer), std::move(resolver),
                            std::move(scanner), locations, std::move(routes), std::move(snapshots),
                            std::move(baselines), std::move(portable.groups), std::move(portable.profiles),
                            std::move(portable.webRouting), std::move(portable.choosers),
                            std::move(portable.appGroups), std::move(sync), std::move(routerMode), ledger);
}

AssocEnvironment AssocEnvironment::relocated(const Locations& locations,
                                             const std::optional<QString>& builtInGroupsFile) const
{
    // Starting from a full copy means that a member not replaced below is carried over, the shared
    // stores as the same objects. A new portable store must therefore be added here as well as to
    // PortableStores.
    AssocEnvironment moved = *this;
    // The locations are replaced whole, but the route, snapshot and baseline stores keep the files
    // they were built with. An uninstaller made from the moved value gets the new locations
    // together with those stores.
    moved.m_locations = locations;
    PortableStores portable(locations, builtInGroupsFile, m_ledger);
    moved.m_groupStore = std::move(portable.groups);
    moved.m_profileStore = std::move(portable.profiles);
    moved.m_webRoutingStore = std::move(portable.webRouting);
    moved.m_chooserStore = std::move(portable.choosers);
    moved.m_appGroupStore = std::move(portable.appGroups);
    return moved;
}

AssociationEngine AssocEnvironment::engine() const
{
    // The mode goes in as a plain bool, so an engine that is kept across a switch goes on with the
    // old mode.
    return AssociationEngine(m_registry, m_writer, m_routes, m_snapshots, m_proxy, m_routerMode.isOn());
}

ProxyRouter AssocEnvironment::router() const
{
    // The choosers are loaded during this call, so each router costs a read of their file.
    return ProxyRouter(m_registry, m_resolver, m_routes, m_proxy, m_chooserStore.load());
}

Uninstaller AssocEnvironment::uninstaller() const
{
    return Uninstaller(m_registry, m_writer, m_baselines, m_locations, m_snapshots);
}

BrowserSlot AssocEnvironment::browserSlot() const
{
    // Gets no route store and no snapshots, unlike the engine and the reconciler.
    return BrowserSlot(m_registry, m_writer, m_proxy);
}

Reconciler AssocEnvironment::reconciler(const QStringList& declaredTypes) const
{
    return Reconciler(m_registry, m_writer, m_routes, m_proxy, declaredTypes, m_snapshots, m_resolver);
}

QCoro::Task<HandlerCache> AssocEnvironment::readCache(QList<Target> targets, QList<Runner> runners,
                                                      QList<Route> routes,
                                                      CancellationToken cancellation) const
{
    // Everything the read needs is copied into the work, so it stays sound whatever happens to this value.
    auto read = [registry = m_registry, resolver = m_resolver, discovery = m_discovery, proxy = m_proxy,
                 targets = std::move(targets), runners = std::move(runners),
                 routes = std::move(routes)](const CancellationToken& token) {
        return Signposts::interval("Cache read", [&] {
            // The token reaches the read itself, so a cancelled read ends early with a partial
            // cache instead of an error. The captured shared pointers keep the registry and the
            // discovery alive meanwhile.
            return HandlerCache::read(targets, runners, routes, *registry, resolver, *discovery, proxy,
                                      token);
        });
    };
    // This is a plain function that returns the task: the arguments were moved into the closure
    // before it returns, and `this` is not captured. The token is handed over here and comes back
    // as the closure's parameter.
    return Async::detached(std::move(cancellation), std::move(read));
}

QCoro::Task<HandlerCache> AssocEnvironment::refreshCache(HandlerCache cache, QList<Association> changed,
                                                         QList<Target> targets, QList<Runner> runners,
                                                         QList<Route> routes,
                                                         CancellationToken cancellation) const
{
    // The token only marks the work as cancelled: a refresh does not look at it and always finishes.
    auto refresh = [registry = m_registry, resolver = m_resolver, proxy = m_proxy, cache = std::move(cache),
                    changed = std::move(changed), targets = std::move(targets), runners = std::move(runners),
                    routes = std::move(routes)](const CancellationToken&) {
        return Signposts::interval("Cache refresh", [&] {
            // The closure is not mutable, so the captured cache is const here and the refreshed
            // one is a separate result. Unlike the full read, this needs no type discovery.
            return cache.refreshed(changed, targets, runners, routes, *registry, resolver, proxy);
        });
    };
    return Async::detached(std::move(cancellation), std::move(refresh));
}

QList<GuardedFile> AssocEnvironment::outsideChanges() const
{
    QList<GuardedFile> changed;
    // The order in the braces is the order of the result. Groups, profiles and app groups are
    // missing because PortableStores builds them without a ledger, so there is no record to
    // compare them with.
    for (const GuardedFile& file : {m_webRoutingStore.file(), m_chooserStore.file()})
        if (file.hasOutsideChange())
            changed.append(file);
    return changed;
}
