#include "AppModel.h"

#include <QSet>

// Profile editing: the rows of the selected profile, their ticks and bulk choices, new, duplicated and
// deleted profiles, and edits of entries. Every change writes the whole profile list.

void AppModel::reloadProfileRows()
{}

void AppModel::refilterProfileRows()
{}

void AppModel::reloadProfileBulkChoices()
{}

QList<AppRef> AppModel::candidates(const QList<Target>& targets)
{
    QList<AppRef> apps;
    QSet<QString> taken;
    const auto take = [&](const AppRef& app) {
        if (!m_env.proxy().isSelf(app) && !taken.contains(app.bundleID)) {
            taken.insert(app.bundleID);
            apps.append(app);
        }
    };
    bool anyExtension = false;
    for (const Target& target : targets) {
        anyExtension = anyExtension || !target.isScheme();
        const std::optional<ResolvedTarget> resolved = resolvedTarget(target);
        if (!resolved)
            continue;
        const auto listed = m_cache.candidates.constFind(resolved->association().key());
        if (listed != m_cache.candidates.constEnd())
            for (const AppRef& app : *listed)
                take(app);
    }
    // Files of a routed type can be sent to any app a route leads to.
    if (anyExtension)
        for (const AppRef& app : std::as_const(m_cache.routeApps))
            take(app);
    return ::byName(apps);
}

std::optional<AppRef> AppModel::installed(const Runner& /*runner*/) const
{
    return std::nullopt;
}

QList<Target> AppModel::selectedProfileTargets() const
{
    return {};
}

bool AppModel::hasProfileSelection() const
{
    return false;
}

std::optional<Target::Kind> AppModel::profileKind() const
{
    return std::nullopt;
}

std::optional<QString> AppModel::selectedProfileRecordedDefaultName() const
{
    return std::nullopt;
}

bool AppModel::hasSelectedProfileRecordedDefault() const
{
    return false;
}

void AppModel::setProfileEnabled(bool /*enabled*/, const Target& /*target*/)
{}

void AppModel::setAllProfileEnabled(bool /*enabled*/)
{}

void AppModel::addProfile()
{}

void AppModel::duplicate(const Profile& /*profile*/)
{}

void AppModel::deleteProfile(const Profile& /*profile*/)
{}

void AppModel::confirmNewProfile()
{}

void AppModel::cancelNewProfile()
{}

QList<ProfileEntry> AppModel::entries(const QList<Target>& /*targets*/) const
{
    return {};
}

void AppModel::addTargets(const QList<Target>& /*targets*/, const Profile& /*profile*/)
{}

void AppModel::setEntryRunner(const AppRef& /*app*/, const Target& /*target*/, const Profile& /*profile*/)
{}

void AppModel::clearEntryRunner(const Target& /*target*/, const Profile& /*profile*/)
{}

void AppModel::removeEntry(const Target& /*target*/, const Profile& /*profile*/)
{}

void AppModel::setRunnerForSelectedEntries(const AppRef& /*app*/, const Profile& /*profile*/)
{}

void AppModel::clearRunnerForSelectedEntries(const Profile& /*profile*/)
{}

void AppModel::removeSelectedEntries(const Profile& /*profile*/)
{}

void AppModel::restoreRecordedDefaultEntry(const Target& /*target*/, const Profile& /*profile*/)
{}

void AppModel::restoreRecordedDefaultForSelectedEntries(const Profile& /*profile*/)
{}

void AppModel::setEntryRunnerRecord(const std::optional<Runner>& /*runner*/, const QList<Target>& /*targets*/,
                                    const Profile& /*profile*/)
{}
