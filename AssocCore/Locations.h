#pragma once

#include "SyncLocations.h"

#include <QString>
#include <QStringList>

#include <optional>

// Quorvalen's two data folders and every file in them.
struct Locations
{
    QString local;
    QString portable;

    Locations() = default;
    Locations(const QString& localFolder, const QString& portableFolder)
        : local(localFolder)
        , portable(portableFolder)
    {}
    explicit Locations(const SyncLocations& sync)
        : local(sync.local)
        , portable(sync.portable)
    {}

    static inline const QString localDirEnvKey = QStringLiteral("ASSOC_LOCAL_DIR");
    static inline const QString portableDirEnvKey = QStringLiteral("ASSOC_PORTABLE_DIR");

    // "QuorvalenDataFolder" of the main bundle's Info values when it is a text, else "Quorvalen". Worked out
    // once per process.
    static QString folderName();
    // Exactly the files that move with the sync folder, in this order.
    static const QStringList& portableFileNames();

    static Locations
    standard(const std::optional<QString>& syncDirectory,
             const SyncLocations::Environment& environment = SyncLocations::processEnvironment());
    static std::optional<QString> iCloudDirectory();

    QString routesFile() const;
    QString baselinesFile() const;
    // Created, with its parents, when asked for.
    QString snapshotsDirectory() const;
    // Not created here; the ledger creates it when it first writes.
    QString integrityDirectory() const;
    QString integrityKeyFile() const;
    QString groupsFile() const;
    QString profilesFile() const;
    QString webRoutingFile() const;
    QString choosersFile() const;
    QString appGroupsFile() const;

    bool operator==(const Locations&) const = default;
};
