#include "AppModel.h"

// Applying a profile in one step, and undoing the newest recorded change; both take the one road.

void AppModel::apply(const Profile& /*profile*/)
{}

bool AppModel::confirmPrompts(int /*writes*/)
{
    return true;
}

void AppModel::revertLast()
{}
