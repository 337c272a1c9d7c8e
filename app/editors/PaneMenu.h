#pragma once

#include "AppGroup.h"
#include "FileGroup.h"
#include "Profile.h"

#include <QList>
#include <QString>

#include <functional>

// What a pane puts into an action menu for some types: the choices and what picking each does. An absent
// callback leaves its entry out; the menu's order and separators are the action items' own.
struct PaneMenu
{
    QList<Profile> profiles;
    std::function<void(const Profile&)> onAddToProfile;
    std::function<void()> onNewProfile;
    QList<FileGroup> moveDestinations;
    std::function<void(const FileGroup&)> onMove;
    QString removeTitle;
    std::function<void()> onRemove;
    std::function<void()> onAskEveryTime;
    QList<AppGroup> appGroups;
    std::function<void(const AppGroup&)> onAskWithGroup;
};
