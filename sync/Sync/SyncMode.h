#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Sync {

// Where the portable documents live: the local folder, the data folder inside iCloud Drive, or a folder of
// the user's choice. Stored in user defaults by its raw value.
enum class SyncMode
{
    off,
    iCloud,
    custom
};

QString rawValue(SyncMode mode);
// Only the exact raw values make a mode; any other text (another letter case too) makes none.
std::optional<SyncMode> syncModeFromRawValue(const QString& raw);
inline QList<SyncMode> allSyncModes()
{
    return {SyncMode::off, SyncMode::iCloud, SyncMode::custom};
}

} // namespace Sync
