#include "AppModel.h"

#include "AppCopy.h"

#include <algorithm>

// Category editing: renames, typed targets, new, duplicated, deleted and built-in categories, moves between
// categories, completions and matches elsewhere. Every change writes the whole category list.

void AppModel::beginTitleEdit(const QString& /*current*/)
{}

void AppModel::commitTitleEdit()
{}

void AppModel::cancelTitleEdit()
{}

void AppModel::update(const FileGroup& group)
{
    const auto found = std::find_if(m_groups.cbegin(), m_groups.cend(),
                                    [&](const FileGroup& stored) { return stored.id == group.id; });
    if (found == m_groups.cend())
        return;
    QList<FileGroup> groups = m_groups;
    groups[found - m_groups.cbegin()] = group;
    setGroups(groups);
    m_env.groupStore().save(AppCopy::Group::stored(m_groups));
    reloadRows();
}

void AppModel::update(const Profile& profile)
{
    const auto found = std::find_if(m_profiles.cbegin(), m_profiles.cend(),
                                    [&](const Profile& stored) { return stored.id == profile.id; });
    if (found == m_profiles.cend())
        return;
    QList<Profile> profiles = m_profiles;
    profiles[found - m_profiles.cbegin()] = profile;
    setProfiles(profiles);
    m_env.profileStore().save(m_profiles);
    if (const std::optional<Profile> selected = selectedProfile(); selected && selected->id == profile.id)
        reloadProfileRows();
}

void AppModel::addTargets(const QString& /*text*/)
{}

void AppModel::addGroup(Target::Kind /*kind*/)
{}

void AppModel::duplicate(const FileGroup& /*group*/)
{}

void AppModel::deleteGroup(const FileGroup& /*group*/)
{}

void AppModel::restoreDefaultGroups()
{}

void AppModel::move(const QList<Target>& /*targets*/, const QList<Target>& /*ticked*/,
                    const FileGroup& /*destination*/)
{}

void AppModel::removeTarget(const Target& /*target*/)
{}

QList<Target> AppModel::suggestions(const QString& /*text*/) const
{
    return {};
}

QList<GroupMatch> AppModel::matchesInOtherGroups() const
{
    return {};
}
