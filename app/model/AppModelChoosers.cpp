#include "AppModel.h"

// Choosers and app groups: the chooser editor, saving and removing a chooser in a profile or the chooser
// set, app groups, and making ticked types ask between a group's apps.

void AppModel::beginChooser(const Target& /*target*/, const std::optional<Profile>& /*profile*/)
{}

bool AppModel::isChooser(const Target& /*target*/, const std::optional<QString>& /*profileID*/) const
{
    return false;
}

void AppModel::saveChooser(const Chooser& /*chooser*/)
{}

void AppModel::removeChooser(const Target& /*target*/, const std::optional<QString>& /*profileID*/)
{}

void AppModel::saveAppGroup(const QString& /*name*/, const QList<Runner>& /*apps*/)
{}

void AppModel::deleteAppGroup(const AppGroup& /*group*/)
{}

void AppModel::askEveryTime(const AppGroup& /*group*/)
{}
