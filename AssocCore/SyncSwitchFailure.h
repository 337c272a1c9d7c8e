#pragma once

#include "Locations.h"

#include <QStringList>

// A sync-folder switch that could not bring every file over. The setting was put back as it was, so
// `inEffect` are the folders from before the switch; `failedFiles` names the portable files not moved.
struct SyncSwitchFailure
{
    Locations inEffect;
    QStringList failedFiles;

    bool operator==(const SyncSwitchFailure&) const = default;
};
