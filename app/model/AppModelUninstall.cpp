#include "AppModel.h"

// Uninstalling: counting what a reset would change, restoring the first recorded handlers, removing
// Quorvalen's data and traces, and ending the application.

void AppModel::countResetPrompts()
{}

void AppModel::uninstall(bool /*restoringConfiguration*/, bool /*removingSyncedSetup*/)
{}

bool AppModel::confirmIncomplete(const UninstallReport& /*report*/)
{
    return false;
}
