#pragma once

#include "Profile.h"
#include "RowScope.h"
#include "Target.h"
#include "TypeFilter.h"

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

// The rows a scope chip and the search leave, in order. A row of either list has a target and an optional
// resolved target; `asks` tells whether it asks every time, `changed` whether it has a recorded default.
template<class Row, class Asks>
QList<Row> filteredRows(const QList<Row>& rows, RowScope scope, const QString& search, Asks asks)
{
    const TypeFilter filter(search);
    QList<Row> visible;
    for (const Row& row : rows) {
        bool inScope = true;
        switch (scope) {
        case RowScope::All:
            break;
        case RowScope::Changed:
            inScope = row.recordedDefault.has_value();
            break;
        case RowScope::Asking:
            inScope = asks(row);
            break;
        case RowScope::Files:
            inScope = !row.target.isScheme();
            break;
        case RowScope::Links:
            inScope = row.target.isScheme();
            break;
        }
        if (!inScope)
            continue;
        if (!filter.isEmpty() &&
            !filter.matches(row.target, row.resolved ? row.resolved->typeIdentifier() : std::nullopt))
            continue;
        visible.append(row);
    }
    return visible;
}

} // namespace ModelHelpers
