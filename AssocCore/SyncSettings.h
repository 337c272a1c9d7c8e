#pragma once

#include "Locations.h"
#include "Sync/SyncSettings.h"
#include "SyncSwitchFailure.h"

#include <QCoroTask>

#include <expected>
#include <memory>
#include <optional>

// The two enumerations are the sync library's own: same cases, same order, nothing to convert.
using SyncMode = Sync::SyncMode;
using SyncStart = Sync::SyncStart;

// Quorvalen's sync-folder setting: the sync library's settings with Quorvalen's folder name, file names,
// variable names and older Bool key filled in, speaking in Locations.
class SyncSettings
{
public:
    static inline const QString legacyICloudKey = QStringLiteral("iCloudSyncEnabled");

    explicit SyncSettings(std::shared_ptr<UserDefaults> defaults);

    Sync::SyncSettings core;

    SyncMode mode() const { return core.mode(); }
    std::optional<QString> customFolder() const { return core.customFolder(); }
    bool isAvailable() const { return core.isAvailable(); }
    bool isEnabled() const { return core.isEnabled(); }
    std::optional<QString> syncDirectory() const { return core.syncDirectory(); }
    QStringList filesAt(SyncMode mode, const std::optional<QString>& folder) const
    {
        return core.filesAt(mode, folder);
    }
    QStringList cloudFiles() const { return core.cloudFiles(); }

    // The folders now in effect; on failure the setting is as before and the failure names the files.
    using Result = std::expected<Locations, SyncSwitchFailure>;
    QCoro::Task<Result>
    apply(SyncMode mode, std::optional<QString> folder, SyncStart start,
          SyncLocations::Environment environment = SyncLocations::processEnvironment()) const;
    QCoro::Task<Result> enable(SyncStart start) const;
    QCoro::Task<Result> disable() const;

    static QStringList carry(SyncStart start, const QString& from, const QString& to);
    static QStringList bringBack(const QString& from, const QString& to);
};
