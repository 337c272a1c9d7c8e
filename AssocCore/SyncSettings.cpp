/*
 * Supplies the sync library's settings with the folder name, portable file names and keys from
 * Locations, and turns the library's answers into Locations. apply(), enable() and disable() hand
 * the library's task to converted(), while carry() and bringBack() forward directly with the
 * portable file names added.
 */
#include "SyncSettings.h"

namespace {

// Takes the task by value, so the coroutine frame owns it while suspended, after the calling
// method has returned.
QCoro::Task<SyncSettings::Result> converted(QCoro::Task<Sync::SwitchResult> pending)
{
    const Sync::SwitchResult result = co_await std::move(pending);
    // A failure carries folders too: those the library reports in effect become Locations, and the
    // files and problem pass through unchanged.
    if (!result)
        co_return std::unexpected(SyncSwitchFailure{Locations(result.error().inEffect),
                                                    result.error().failedFiles, result.error().problem});
    co_return Locations(*result);
}

} // namespace

SyncSettings::SyncSettings(std::shared_ptr<UserDefaults> defaults)
    : core(Locations::folderName(), Locations::portableFileNames(), Locations::localDirEnvKey,
           Locations::portableDirEnvKey, legacyICloudKey, std::move(defaults))
{}

QCoro::Task<SyncSettings::Result> SyncSettings::apply(SyncMode mode, std::optional<QString> folder,
                                                      SyncStart start,
                                                      SyncLocations::Environment environment) const
{
    return converted(core.apply(mode, std::move(folder), start, std::move(environment)));
}

QCoro::Task<SyncSettings::Result> SyncSettings::enable(SyncStart start) const
{
    return converted(core.enable(start));
}

QCoro::Task<SyncSettings::Result> SyncSettings::disable() const
{
    return converted(core.disable());
}

QStringList SyncSettings::carry(SyncStart start, const QString& from, const QString& to)
{
    return Sync::SyncSettings::carry(start, from, to, Locations::portableFileNames());
}

QStringList SyncSettings::bringBack(const QString& from, const QString& to)
{
    return Sync::SyncSettings::bringBack(from, to, Locations::portableFileNames());
}
