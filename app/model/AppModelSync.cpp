#include "AppModel.h"

// Moving the portable files to and from a sync folder, and the backup file.

void AppModel::setSync(SyncMode /*mode*/)
{}

std::optional<QString> AppModel::chooseSyncFolder()
{
    return std::nullopt;
}

void AppModel::finishSync(SyncMode /*mode*/, const std::optional<QString>& /*folder*/, SyncStart /*start*/)
{}

void AppModel::relocate(const Locations& /*locations*/)
{}

void AppModel::cancelSync()
{}

QString AppModel::syncDescription() const
{
    return {};
}

void AppModel::exportSettings()
{}

void AppModel::importSettings()
{}
