#include "AppModel.h"

#include "AppCopy.h"

#include <algorithm>

// Saving an edit of the categories, profiles or app groups. Quorvalen on another computer may have saved the
// same file in the sync folder since this one read it: the edit is made on the file as it is now, so what
// that computer added, changed or deleted stays and shows here too. Where both changed one record, the edit
// made here is the later one and wins; the user is told which records those were.

namespace {

template<class T>
bool holds(const QList<T>& records, const QString& id)
{
    return std::any_of(records.cbegin(), records.cend(), [&](const T& record) { return record.id == id; });
}

template<class T>
std::optional<QString> changedElsewhere(const QList<T>& clashed)
{
    if (clashed.isEmpty())
        return std::nullopt;
    QStringList names;
    for (const T& record : clashed)
        names.append(record.name);
    return AppCopy::Message::changedElsewhere(names);
}

} // namespace

AppModel::DocumentSave AppModel::saveGroups(const QList<FileGroup>& edited)
{
    const QList<FileGroup> stored = AppCopy::Group::stored(edited);
    const SavedEdit<FileGroup> saved = m_env.groupStore().saveEdit(m_groupsLastRead, stored);
    m_groupsLastRead = saved.stored;
    const bool selectedWasKept =
        m_selection && m_selection->isGroup() && holds(edited, m_selection->payload());
    // Unmerged, the list stays as the user sees it, names as typed.
    setGroups(saved.records == stored ? edited : AppCopy::Group::localized(saved.records));
    followSavedDocument(selectedWasKept);
    return {saved.saved, changedElsewhere(AppCopy::Group::localized(saved.clashed))};
}

AppModel::DocumentSave AppModel::saveProfiles(const QList<Profile>& edited)
{
    const SavedEdit<Profile> saved = m_env.profileStore().saveEdit(m_profilesLastRead, edited);
    m_profilesLastRead = saved.stored;
    const bool selectedWasKept =
        m_selection && m_selection->isProfile() && holds(edited, m_selection->payload());
    setProfiles(saved.records);
    followSavedDocument(selectedWasKept);
    return {saved.saved, changedElsewhere(saved.clashed)};
}

AppModel::DocumentSave AppModel::saveAppGroups(const QList<AppGroup>& edited)
{
    const SavedEdit<AppGroup> saved = m_env.appGroupStore().saveEdit(m_appGroupsLastRead, edited);
    m_appGroupsLastRead = saved.stored;
    setAppGroups(saved.records);
    return {saved.saved, changedElsewhere(saved.clashed)};
}

void AppModel::followSavedDocument(bool selectedWasKept)
{
    // Only a record the other computer took away: one the edit itself removed is the caller's to follow.
    if (!selectedWasKept)
        return;
    const std::optional<SidebarSelection> before = m_selection;
    restoreSelectionIfGone();
    if (m_selection != before)
        reloadRows();
}

void AppModel::reportSave(const DocumentSave& save, const std::optional<QString>& success)
{
    QStringList paragraphs = notSaved({save.saved});
    if (paragraphs.isEmpty() && success)
        paragraphs.append(*success);
    if (save.changedElsewhere)
        paragraphs.append(*save.changedElsewhere);
    if (!paragraphs.isEmpty())
        setMessage(paragraphs.join(QStringLiteral("\n\n")));
}
