#pragma once

#include "ModelWorld.h"

#include "FileRouteStore.h"
#include "IntegrityLedger.h"

#include <memory>
#include <optional>

// The world's desktop, stores and seams with what the plain world leaves out: other data folders, a ledger
// that guards "web.json" and "choosers.json", another route table, the content types Quorvalen declares.
struct WorldEnvironment
{
    Locations locations;
    std::optional<IntegrityLedger> ledger;
    std::shared_ptr<RouteStoring> routes;
    QStringList declaredTypes;

    // The world's own folders and route table, no ledger, nothing declared.
    explicit WorldEnvironment(const ModelWorld& world)
        : locations(world.local, world.portable)
        , routes(world.routes)
    {}

    AssocEnvironment environment(const ModelWorld& world) const
    {
        ProxyApp proxy = TestApps::proxy();
        proxy.declaredTypes = declaredTypes;
        return AssocEnvironment(
            proxy, world.registry, world.writer, UTIResolver(world.types), world.discovery, locations, routes,
            world.snapshots, world.baselines, GroupStore{locations.groupsFile(), world.builtInGroups},
            ProfileStore{locations.profilesFile()}, WebRoutingStore(locations.webRoutingFile(), ledger),
            ChooserStore(locations.choosersFile(), ledger), AppGroupStore{locations.appGroupsFile()},
            SyncSettings(world.defaults), RouterSettings(world.defaults), ledger);
    }

    // A model whose first read of the picture has not necessarily arrived.
    std::unique_ptr<AppModel> startWithoutWaiting(const ModelWorld& world) const
    {
        return std::make_unique<AppModel>(environment(world), world.builtInGroups, declaredTypes,
                                          QList<Changelog::Release>(), world.selectionStore(),
                                          world.services());
    }
    std::unique_ptr<AppModel> start(const ModelWorld& world) const
    {
        auto model = startWithoutWaiting(world);
        ModelWorld::waitForInstall(*model);
        return model;
    }
};

// A ledger in its own folder, with a key that is not new: files without an entry count as changed.
inline IntegrityLedger ledgerIn(const QString& folder, const QByteArray& key = QByteArray(32, 'k'))
{
    return IntegrityLedger(folder + QStringLiteral("/integrity"), IntegrityKey(key, false));
}
