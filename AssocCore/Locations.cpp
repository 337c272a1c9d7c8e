/*
 * Turns a local and a portable folder into the paths of the files kept in them. SyncLocations
 * works out both folders from the folder name, the sync directory and the two environment keys;
 * each accessor then joins one fixed name to one of them. Only the snapshots accessor goes through
 * SyncLocations::ensure, the others just build text.
 */
#include "Locations.h"

#include "BundleInfo.h"

#include <QDir>

namespace {
QString inFolder(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}
} // namespace

QString Locations::folderName()
{
    static const QString name = [] {
        const QVariant configured = BundleInfo::main().value(QStringLiteral("QuorvalenDataFolder"));
        // Checking the type keeps a value such as the number 5 from becoming a folder named "5",
        // which toString would allow. An empty text still counts as configured.
        if (configured.typeId() == QMetaType::QString)
            return configured.toString();
        return QStringLiteral("Quorvalen");
    }();
    return name;
}

const QStringList& Locations::portableFileNames()
{
    // The accessors below spell these names again, so a portable file that is added or renamed
    // must change in both places.
    static const QStringList names{QStringLiteral("groups.json"), QStringLiteral("profiles.json"),
                                   QStringLiteral("web.json"), QStringLiteral("choosers.json"),
                                   QStringLiteral("appgroups.json")};
    return names;
}

Locations Locations::standard(const std::optional<QString>& syncDirectory,
                              const SyncLocations::Environment& environment)
{
    return Locations(
        SyncLocations::standard(folderName(), syncDirectory, localDirEnvKey, portableDirEnvKey, environment));
}

std::optional<QString> Locations::iCloudDirectory()
{
    return SyncLocations::iCloudDirectory(folderName());
}

QString Locations::routesFile() const
{
    return inFolder(local, QStringLiteral("routes.json"));
}
QString Locations::baselinesFile() const
{
    return inFolder(local, QStringLiteral("baselines.json"));
}
QString Locations::snapshotsDirectory() const
{
    return SyncLocations::ensure(inFolder(local, QStringLiteral("snapshots")));
}
QString Locations::integrityDirectory() const
{
    return inFolder(local, QStringLiteral("integrity"));
}
QString Locations::integrityKeyFile() const
{
    return inFolder(local, QStringLiteral("integrity-key"));
}
QString Locations::groupsFile() const
{
    return inFolder(portable, QStringLiteral("groups.json"));
}
QString Locations::profilesFile() const
{
    return inFolder(portable, QStringLiteral("profiles.json"));
}
QString Locations::webRoutingFile() const
{
    return inFolder(portable, QStringLiteral("web.json"));
}
QString Locations::choosersFile() const
{
    return inFolder(portable, QStringLiteral("choosers.json"));
}
QString Locations::appGroupsFile() const
{
    return inFolder(portable, QStringLiteral("appgroups.json"));
}
