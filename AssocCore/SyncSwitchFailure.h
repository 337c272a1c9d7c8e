#pragma once

#include "Locations.h"
#include "Sync/SyncSwitchFailure.h"

#include <QStringList>

using SyncSwitchProblem = Sync::SyncSwitchProblem;

// A sync-folder switch that did not happen. The setting is as it was, so `inEffect` are the folders from
// before the switch; `failedFiles` names the portable files not moved, when that was the problem.
struct SyncSwitchFailure
{
    Locations inEffect;
    QStringList failedFiles;
    SyncSwitchProblem problem = SyncSwitchProblem::filesNotMoved;

    bool operator==(const SyncSwitchFailure&) const = default;
};
