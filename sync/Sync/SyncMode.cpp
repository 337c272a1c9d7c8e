/*
 * Turns a sync mode into its stored text and back, the reverse by comparing with the forward
 * mapping.
 */
#include "Sync/SyncMode.h"

namespace Sync {

QString rawValue(SyncMode mode)
{
    switch (mode) {
    case SyncMode::off:
        return QStringLiteral("off");
    case SyncMode::iCloud:
        return QStringLiteral("iCloud");
    case SyncMode::custom:
        return QStringLiteral("custom");
    }
    return {};
}

std::optional<SyncMode> syncModeFromRawValue(const QString& raw)
{
    // A mode left out of allSyncModes() could be written but would read back as none.
    for (const SyncMode mode : allSyncModes())
        if (raw == rawValue(mode))
            return mode;
    return std::nullopt;
}

} // namespace Sync
