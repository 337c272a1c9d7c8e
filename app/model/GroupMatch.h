#pragma once

#include "FileGroup.h"
#include "Target.h"

#include <QList>

// Another category holding targets that match the search, while the list shown has none.
struct GroupMatch
{
    FileGroup group;
    // Its shown targets that match, by key.
    QList<Target> targets;

    const QString& id() const { return group.id; }
};
