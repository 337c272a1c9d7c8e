/*
 * Switches the page on show and looks up what the selection stands for. select stores the new
 * selection, clears what belonged to the former page and rebuilds the rows last. The lookups match
 * the selection's payload against the current lists on each call and return copies, or nothing
 * when no entry matches. The lists by name are sorted copies, so the stored order stays as it is.
 */
#include "AppModel.h"

#include "StandardOrder.h"

#include <algorithm>

void AppModel::select(const SidebarSelection& selection)
{
    setSelection(selection);
    if (selection.isGroup() || selection.kind() == SidebarSelection::Kind::AllTypes)
        setSidebarMode(SidebarMode::Types);
    else if (selection.isApp())
        setSidebarMode(SidebarMode::Apps);
    m_selectionStore.save(selection);
    setResultsByTarget({});
    setExtensionFilter(QString());
    setRowScope(RowScope::All);
    // Without this, reloadRows would carry ticks over to targets that the new page shares with the
    // old one.
    setRows({});
    setProfileRows({});
    setChosenRunner(std::nullopt);
    // Reads the selection, filter, scope and chosen runner, so it must follow the resets above.
    reloadRows();
}

std::optional<FileGroup> AppModel::selectedGroup() const
{
    if (!m_selection || !m_selection->isGroup())
        return std::nullopt;
    return group(m_selection->payload());
}

std::optional<Profile> AppModel::selectedProfile() const
{
    if (!m_selection || !m_selection->isProfile())
        return std::nullopt;
    for (const Profile& profile : m_profiles)
        if (profile.id == m_selection->payload())
            return profile;
    return std::nullopt;
}

std::optional<AppRef> AppModel::selectedApp() const
{
    if (!m_selection || !m_selection->isApp())
        return std::nullopt;
    for (const AppUse& use : appsInUse())
        if (use.app.bundleID == m_selection->payload())
            return use.app;
    return std::nullopt;
}

std::optional<FileGroup> AppModel::group(const QString& id) const
{
    for (const FileGroup& candidate : m_groups)
        if (candidate.id == id)
            return candidate;
    return std::nullopt;
}

QList<FileGroup> AppModel::fileGroupsByName() const
{
    QList<FileGroup> groups = m_groups;
    groups.removeIf([](const FileGroup& group) {
        return group.kind != Target::Kind::FileExtension || group.id == FileGroup::catchAllID;
    });
    return byName(std::move(groups));
}

// Filters by kind alone, so a catch-all of this kind stays in and comes last.
QList<FileGroup> AppModel::schemeGroupsByName() const
{
    QList<FileGroup> groups = m_groups;
    groups.removeIf([](const FileGroup& group) { return group.kind != Target::Kind::UrlScheme; });
    return byName(std::move(groups));
}

QList<Profile> AppModel::profilesByName() const
{
    QList<Profile> profiles = m_profiles;
    std::stable_sort(profiles.begin(), profiles.end(),
                     [](const Profile& a, const Profile& b) { return StandardOrder::less(a.name, b.name); });
    return profiles;
}

QList<FileGroup> AppModel::byName(QList<FileGroup> groups)
{
    // When just one of the two is a catch-all, it goes behind the other whatever its name. Groups
    // with equal names keep their stored order.
    std::stable_sort(groups.begin(), groups.end(), [](const FileGroup& a, const FileGroup& b) {
        if (a.isCatchAll() != b.isCatchAll())
            return b.isCatchAll();
        return StandardOrder::less(a.name, b.name);
    });
    return groups;
}
