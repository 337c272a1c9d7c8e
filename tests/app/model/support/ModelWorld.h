#pragma once

#include "AppModel.h"
#include "Gate.h"
#include "InMemoryBaselineStore.h"
#include "InMemoryDefaults.h"
#include "InMemoryRouteStore.h"
#include "InMemorySnapshotStore.h"
#include "InMemoryTypes.h"
#include "JSONFile.h"
#include "ModelDoubles.h"
#include "RecordingRemains.h"
#include "ScriptedWriter.h"
#include "TestApps.h"
#include "TestHome.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// A model over doubles: an in-memory desktop (registry, writer, content types, app scan) whose reads and
// refreshes can be held at gates, in-memory route, snapshot and baseline stores, the portable documents as
// files in a fresh folder, in-memory user defaults, and scripted alerts, panels, login item and desktop
// actions. Set the world up, then start() a model on it.
struct ModelWorld
{
    std::shared_ptr<GatedRegistry> registry = std::make_shared<GatedRegistry>();
    std::shared_ptr<ScriptedWriter> writer = std::make_shared<ScriptedWriter>(registry);
    std::shared_ptr<InMemoryTypes> types = std::make_shared<InMemoryTypes>();
    std::shared_ptr<GatedDiscovery> discovery = std::make_shared<GatedDiscovery>();
    std::shared_ptr<InMemoryRouteStore> routes = std::make_shared<InMemoryRouteStore>();
    std::shared_ptr<InMemorySnapshotStore> snapshots = std::make_shared<InMemorySnapshotStore>();
    std::shared_ptr<InMemoryBaselineStore> baselines = std::make_shared<InMemoryBaselineStore>();
    std::shared_ptr<InMemoryDefaults> defaults = std::make_shared<InMemoryDefaults>();
    std::shared_ptr<ScriptedAlerts> alerts = std::make_shared<ScriptedAlerts>();
    std::shared_ptr<ScriptedPanels> panels = std::make_shared<ScriptedPanels>();
    // The panels the model shows, when a test wants real ones instead of `panels`.
    std::shared_ptr<Panels> shownPanels;
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    std::shared_ptr<RecordingDesktopActions> desktop = std::make_shared<RecordingDesktopActions>();
    std::shared_ptr<RecordingRemains> remains = std::make_shared<RecordingRemains>();
    bool newestSystem = false;
    const QString local = TestHome::makeFolder(QStringLiteral("local"));
    const QString portable = TestHome::makeFolder(QStringLiteral("portable"));
    std::optional<QString> builtInGroups;
    // What Quorvalen's own Info.plist declares in this world.
    QStringList declaredTypes;
    // The release notes the model is given.
    QList<Changelog::Release> changelog;

    ~ModelWorld()
    {
        // A held read or refresh must be able to end.
        registry->gate.open();
        discovery->gate.open();
    }

    AssocEnvironment environment() const
    {
        const Locations locations(local, portable);
        ProxyApp proxy = TestApps::proxy();
        proxy.declaredTypes = declaredTypes;
        return AssocEnvironment(
            proxy, registry, writer, UTIResolver(types), discovery, locations, routes, snapshots, baselines,
            GroupStore{locations.groupsFile(), builtInGroups}, ProfileStore{locations.profilesFile()},
            WebRoutingStore(locations.webRoutingFile(), std::nullopt),
            ChooserStore(locations.choosersFile(), std::nullopt), AppGroupStore{locations.appGroupsFile()},
            SyncSettings(defaults), RouterSettings(defaults), std::nullopt);
    }

    AppModelServices services() const
    {
        AppModelServices services{defaults,  alerts,  shownPanels ? shownPanels : panels,
                                  loginItem, desktop, remains};
        services.isNewestSystem = [this] { return newestSystem; };
        return services;
    }

    // ---- The desktop.

    // An installed app (TestApps naming: "Viewer" is org.example.Viewer).
    AppRef app(const QString& name) const
    {
        const AppRef made = TestApps::app(name);
        if (!registry->application(made.bundleID))
            registry->addApp(made);
        return made;
    }
    // A content type with its extensions; the first extension prefers it.
    void type(const QString& identifier, const QStringList& extensions) const
    {
        types->add(identifier, extensions);
        for (const QString& extension : extensions)
            if (!types->preferredTypeForExtension(extension))
                types->prefer(extension, identifier);
    }
    // The apps that open an association, in the desktop's order, and the one that opens it now.
    void handlers(const Association& association, const QList<AppRef>& candidates,
                  const std::optional<AppRef>& current) const
    {
        registry->setCandidates(association, candidates);
        registry->setDefault(association, current);
    }

    // ---- The documents, written before start().

    void writeGroups(const QList<FileGroup>& groups) const
    {
        QVERIFY(JSONFile::save(groups, Locations(local, portable).groupsFile()));
    }
    void writeProfiles(const QList<Profile>& profiles) const
    {
        QVERIFY(JSONFile::save(profiles, Locations(local, portable).profilesFile()));
    }
    void writeChoosers(const QList<Chooser>& choosers) const
    {
        QVERIFY(JSONFile::save(choosers, Locations(local, portable).choosersFile()));
    }
    void writeWebRouting(const WebRouting& routing) const
    {
        QVERIFY(JSONFile::save(routing, Locations(local, portable).webRoutingFile()));
    }

    // ---- The model.

    SelectionStore selectionStore() const { return SelectionStore(defaults); }

    // A model whose first read of the picture has not necessarily arrived.
    std::unique_ptr<AppModel> startWithoutWaiting() const
    {
        return std::make_unique<AppModel>(environment(), builtInGroups, declaredTypes, changelog,
                                          selectionStore(), services());
    }
    // A model whose first read of the picture is installed.
    std::unique_ptr<AppModel> start() const
    {
        auto model = startWithoutWaiting();
        waitForInstall(*model);
        return model;
    }
    static void waitForInstall(AppModel& model, int installs = 1)
    {
        QSignalSpy installed(&model, &AppModel::cacheChanged);
        QTRY_COMPARE_WITH_TIMEOUT(installed.size(), installs, 5000);
    }
};

// Categories, profiles and targets in a line.
inline FileGroup category(const QString& id, const QString& name, const QList<Target>& targets,
                          Target::Kind kind = Target::Kind::FileExtension)
{
    return FileGroup{id, name, kind, targets};
}

inline Target ext(const QString& name)
{
    return Target::ext(name);
}

inline Target scheme(const QString& name)
{
    return Target::scheme(name);
}

// Texts cut at spaces, for tables.
inline QStringList words(const char* text)
{
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}
