#pragma once

#include "SyncLocations.h"

#include <QStringList>

namespace Sync {

// A switch that could not bring every file over. The setting was put back as it was, so `inEffect` are the
// folders from before the switch; `failedFiles` names the portable files that could not be moved.
struct SyncSwitchFailure
{
    SyncLocations inEffect;
    QStringList failedFiles;

    bool operator==(const SyncSwitchFailure&) const = default;
};

} // namespace Sync
