#pragma once

#include "AppGroupStore.h"
#include "Association.h"
#include "AssociationEngine.h"
#include "BaselineStoring.h"
#include "BrowserSlot.h"
#include "CancellationToken.h"
#include "ChooserStore.h"
#include "GroupStore.h"
#include "GuardedFile.h"
#include "HandlerCache.h"
#include "HandlerRegistry.h"
#include "HandlerWriter.h"
#include "IntegrityLedger.h"
#include "Locations.h"
#include "PlatformPorts.h"
#include "ProfileStore.h"
#include "ProxyApp.h"
#include "ProxyRouter.h"
#include "Reconciler.h"
#include "Route.h"
#include "RouteStoring.h"
#include "RouterSettings.h"
#include "Runner.h"
#include "SnapshotStoring.h"
#include "SyncSettings.h"
#include "Target.h"
#include "TypeDiscovery.h"
#include "UTIResolver.h"
#include "Uninstaller.h"
#include "WebRoutingStore.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Every service and store of the association library, wired together once per process. A value: copies are
// cheap, and the registry and the route, snapshot and baseline stores are shared by all of them, so what one
// copy changes there every copy sees. The document stores, folders and settings are plain values over files
// and user defaults, read afresh on every use. Holds no logic beyond construction.
class AssocEnvironment
{
public:
    AssocEnvironment(ProxyApp proxy, std::shared_ptr<HandlerRegistry> registry,
                     std::shared_ptr<HandlerWriter> writer, UTIResolver resolver,
                     std::shared_ptr<const TypeDiscovery> discovery, Locations locations,
                     std::shared_ptr<RouteStoring> routes, std::shared_ptr<SnapshotStoring> snapshots,
                     std::shared_ptr<BaselineStoring> baselines, GroupStore groupStore,
                     ProfileStore profileStore, WebRoutingStore webRoutingStore, ChooserStore chooserStore,
                     AppGroupStore appGroupStore, SyncSettings sync, RouterSettings routerMode,
                     std::optional<IntegrityLedger> ledger);

    // The environment of the running program. Never fails: folders that cannot be made, a key that cannot be
    // kept and files that do not read all leave a working environment. May block on the keychain; call it
    // once, before any window.
    static AssocEnvironment live(const ProxyApp& proxy, const std::optional<QString>& builtInGroupsFile,
                                 std::shared_ptr<UserDefaults> defaults, const PlatformPorts& ports);
    // The same over a key `liveKey` fetched, so that a caller can fetch it while it does something else.
    static AssocEnvironment live(const ProxyApp& proxy, const std::optional<QString>& builtInGroupsFile,
                                 std::shared_ptr<UserDefaults> defaults, const PlatformPorts& ports,
                                 const IntegrityKey& key);
    // The integrity key of the live environment, made when there is none yet. It lives in the local folder,
    // which no setting moves, so it needs only the installed bundle. May block on the keychain; any thread
    // may call it.
    static IntegrityKey liveKey(const PlatformPorts& ports);

    // This environment with the five portable stores on the new portable folder; everything else, the local
    // stores and the ledger included, stays where it was.
    AssocEnvironment relocated(const Locations& locations,
                               const std::optional<QString>& builtInGroupsFile) const;

    // One per handler change: router mode is read now, so a switch counts from the next change on.
    AssociationEngine engine() const;
    // One per forwarded batch, with the choosers as "choosers.json" holds them now.
    ProxyRouter router() const;
    Uninstaller uninstaller() const;
    BrowserSlot browserSlot() const;
    // `declaredTypes`: the content types Quorvalen's own bundle declares.
    Reconciler reconciler(const QStringList& declaredTypes) const;

    // A full read of the handler picture, off the GUI thread. Cancelling `cancellation` stops the read before
    // its next target; what it gathered still comes back.
    QCoro::Task<HandlerCache> readCache(QList<Target> targets, QList<Runner> runners, QList<Route> routes,
                                        CancellationToken cancellation = CancellationToken()) const;
    // The cache after a change of `changed`, off the GUI thread. A refresh is short and always runs to its
    // end, cancelled or not.
    QCoro::Task<HandlerCache> refreshCache(HandlerCache cache, QList<Association> changed,
                                           QList<Target> targets, QList<Runner> runners, QList<Route> routes,
                                           CancellationToken cancellation = CancellationToken()) const;

    // The guarded portable files whose content is not what Quorvalen last recorded: "web.json" first, then
    // "choosers.json". A file without a ledger is never listed.
    QList<GuardedFile> outsideChanges() const;

    const ProxyApp& proxy() const { return m_proxy; }
    const std::shared_ptr<HandlerRegistry>& registry() const { return m_registry; }
    const std::shared_ptr<HandlerWriter>& writer() const { return m_writer; }
    const UTIResolver& resolver() const { return m_resolver; }
    const std::shared_ptr<const TypeDiscovery>& discovery() const { return m_discovery; }
    const Locations& locations() const { return m_locations; }
    const std::shared_ptr<RouteStoring>& routes() const { return m_routes; }
    const std::shared_ptr<SnapshotStoring>& snapshots() const { return m_snapshots; }
    const std::shared_ptr<BaselineStoring>& baselines() const { return m_baselines; }
    const GroupStore& groupStore() const { return m_groupStore; }
    const ProfileStore& profileStore() const { return m_profileStore; }
    const WebRoutingStore& webRoutingStore() const { return m_webRoutingStore; }
    const ChooserStore& chooserStore() const { return m_chooserStore; }
    const AppGroupStore& appGroupStore() const { return m_appGroupStore; }
    const SyncSettings& sync() const { return m_sync; }
    const RouterSettings& routerMode() const { return m_routerMode; }
    const std::optional<IntegrityLedger>& ledger() const { return m_ledger; }
    // True when this run's integrity key serves this run only (the keychain could not be read, or a new key
    // could not be kept safely): routes, baselines and ledger entries stay in memory until the process ends,
    // so the application tells the user that changes will not be kept.
    bool integrityKeyIsTemporary() const { return m_ledger && m_ledger->key().isTemporary(); }

    // How many snapshots the live environment keeps.
    static constexpr int keptSnapshots = 20;

private:
    ProxyApp m_proxy;
    std::shared_ptr<HandlerRegistry> m_registry;
    std::shared_ptr<HandlerWriter> m_writer;
    UTIResolver m_resolver;
    std::shared_ptr<const TypeDiscovery> m_discovery;
    Locations m_locations;
    std::shared_ptr<RouteStoring> m_routes;
    std::shared_ptr<SnapshotStoring> m_snapshots;
    std::shared_ptr<BaselineStoring> m_baselines;
    GroupStore m_groupStore;
    ProfileStore m_profileStore;
    WebRoutingStore m_webRoutingStore;
    ChooserStore m_chooserStore;
    AppGroupStore m_appGroupStore;
    SyncSettings m_sync;
    RouterSettings m_routerMode;
    std::optional<IntegrityLedger> m_ledger;
};
