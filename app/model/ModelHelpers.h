#pragma once

#include "Profile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <optional>

// Small helpers shared by the model's sources; for them only.
namespace ModelHelpers {

// The id of a new category, profile or app group.
inline QString newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The first profile stored under the id: an edit asked for from a page applies to what is stored now.
inline std::optional<Profile> storedProfile(const QList<Profile>& profiles, const QString& id)
{
    for (const Profile& profile : profiles)
        if (profile.id == id)
            return profile;
    return std::nullopt;
}

// The one name the list holds, however often; none when it is empty or holds two different names.
inline std::optional<QString> soleName(const QStringList& names)
{
    if (names.isEmpty() ||
        std::any_of(names.cbegin(), names.cend(), [&](const QString& name) { return name != names.first(); }))
        return std::nullopt;
    return names.first();
}

} // namespace ModelHelpers
