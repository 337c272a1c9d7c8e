#pragma once

#include "SyncLocations.h"

#include <QStringList>

namespace Sync {

// Why a switch did not happen.
enum class SyncSwitchProblem
{
    filesNotMoved,   // some portable files could not be moved; `failedFiles` names them
    settingNotSaved, // the user defaults did not keep the new setting
    placeUnusable,   // the new place is missing, not a folder or not writable
};

// A switch that did not happen. The setting is as it was before, so `inEffect` are the folders from before
// the switch.
struct SyncSwitchFailure
{
    SyncLocations inEffect;
    QStringList failedFiles;
    SyncSwitchProblem problem = SyncSwitchProblem::filesNotMoved;

    bool operator==(const SyncSwitchFailure&) const = default;
};

} // namespace Sync
