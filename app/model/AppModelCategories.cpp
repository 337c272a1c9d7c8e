/*
 * Applies the user's edits to the categories and works out what to offer or point to while they
 * type. An edit takes a copy of a category, changes it and hands it to update(), which puts it
 * into the full list by id, saves and reloads the rows. A save can bring in changes from elsewhere
 * and replace m_groups, so code that saves more than once looks categories up again by id between
 * saves. Catch-all categories have no list of their own to edit: what they show comes from
 * m_otherTargets.
 */
#include "AppModel.h"

#include "AppCopy.h"
#include "ModelHelpers.h"
#include "TypeFilter.h"
#include "UTIResolver.h"

#include <QSet>

#include <algorithm>

// Category editing: renames, typed targets, new, duplicated, deleted and built-in categories, moves between
// categories, completions and matches elsewhere. Every change writes the whole category list, made on the
// file as it is now (AppModelDocuments.cpp); putting the built-in set back replaces it.

namespace {

using ModelHelpers::newID;

// What a category lists: its own targets, or for a catch-all what no other category of its kind lists.
QList<Target> shownTargets(const FileGroup& group, const QMap<Target::Kind, QList<Target>>& others)
{
    return group.isCatchAll() ? others.value(group.kind) : group.targets;
}

} // namespace

void AppModel::beginTitleEdit(const QString& current)
{
    setTitleDraft(current);
}

void AppModel::commitTitleEdit()
{
    if (!m_titleDraft)
        return;
    // The trimmed title is copied out before the draft is cleared. Clearing comes before the
    // checks, so the edit ends even when the title is blank or unchanged and nothing gets written.
    const QString title = m_titleDraft->trimmed();
    setTitleDraft(std::nullopt);
    if (title.isEmpty())
        return;
    if (std::optional<FileGroup> group = selectedGroup()) {
        if (group->name != title) {
            group->name = title;
            update(*group);
        }
    } else if (std::optional<Profile> profile = selectedProfile()) {
        if (profile->name != title) {
            profile->name = title;
            update(*profile);
        }
    }
}

void AppModel::cancelTitleEdit()
{
    setTitleDraft(std::nullopt);
}

void AppModel::update(const FileGroup& group)
{
    const auto found = std::find_if(m_groups.cbegin(), m_groups.cend(),
                                    [&](const FileGroup& stored) { return stored.id == group.id; });
    // A category deleted meanwhile stays deleted: a late edit of it is dropped, not added back.
    if (found == m_groups.cend())
        return;
    QList<FileGroup> groups = m_groups;
    groups[found - m_groups.cbegin()] = group;
    reportSave(saveGroups(groups));
    reloadRows();
}

void AppModel::update(const Profile& profile)
{
    if (const std::optional<DocumentSave> saved = replaceProfile(profile))
        reportSave(*saved);
}

// Saves without reporting, so a caller can choose how to tell the user. An empty result means the
// profile is gone and nothing was written, which differs from a save that failed.
std::optional<AppModel::DocumentSave> AppModel::replaceProfile(const Profile& profile)
{
    const auto found = std::find_if(m_profiles.cbegin(), m_profiles.cend(),
                                    [&](const Profile& stored) { return stored.id == profile.id; });
    if (found == m_profiles.cend())
        return std::nullopt;
    QList<Profile> profiles = m_profiles;
    profiles[found - m_profiles.cbegin()] = profile;
    const DocumentSave saved = saveProfiles(profiles);
    // The selection is read after the save, since saving can move it away from a profile that has
    // gone. Other profiles' rows are not on show and need no reload.
    if (const std::optional<Profile> selected = selectedProfile(); selected && selected->id == profile.id)
        reloadProfileRows();
    return saved;
}

void AppModel::addTargets(const QString& text)
{
    std::optional<FileGroup> group = selectedGroup();
    if (!group || group->isCatchAll())
        return;
    QList<Target> adding;
    // Companions can bring in targets that were not typed, so the results are checked for kind,
    // for being listed already and for repeats among themselves. If nothing new remains, no save
    // takes place.
    for (const Target& target : UTIResolver::withCompanions(Target::split(text, group->kind)))
        if (target.kind() == group->kind && !group->targets.contains(target) && !adding.contains(target))
            adding.append(target);
    if (adding.isEmpty())
        return;
    group->targets.append(adding);
    update(*group);
}

void AppModel::addGroup(Target::Kind kind)
{
    const FileGroup added{newID(),
                          kind == Target::Kind::UrlScheme ? AppCopy::Sidebar::newHandlerCategoryName()
                                                          : AppCopy::Sidebar::newCategoryName(),
                          kind,
                          {}};
    // Saved before it is selected, so that m_groups already holds the new id when select() is
    // given it.
    reportSave(saveGroups(m_groups + QList<FileGroup>{added}));
    select(SidebarSelection::group(added.id));
}

void AppModel::duplicate(const FileGroup& group)
{
    // Only the id and the name differ; the targets are then listed in both categories.
    const FileGroup copy{newID(), AppCopy::Sidebar::copyName(group.name), group.kind, group.targets};
    reportSave(saveGroups(m_groups + QList<FileGroup>{copy}));
    select(SidebarSelection::group(copy.id));
}

void AppModel::deleteGroup(const FileGroup& group)
{
    // A category that is gone already (another window, a reload) leaves nothing to delete or write.
    if (!this->group(group.id))
        return;
    const std::optional<FileGroup> selected = selectedGroup();
    const bool wasSelected = selected && selected->id == group.id;
    // The neighbour is found while the category is still in the list, as its place in name order
    // is lost once it is removed.
    const std::optional<FileGroup> next = neighbour(group.id, byName(m_groups));
    QList<FileGroup> groups = m_groups;
    groups.removeIf([&](const FileGroup& stored) { return stored.id == group.id; });
    reportSave(saveGroups(groups));
    // With the selection elsewhere only the rows need a reload, for instance because a catch-all
    // now lists what the deleted category held.
    if (!wasSelected)
        reloadRows();
    // The neighbour may have gone with another computer's changes, saved meanwhile.
    else if (next && this->group(next->id))
        select(SidebarSelection::group(next->id));
    else
        select(SidebarSelection::allTypes());
}

void AppModel::restoreDefaultGroups()
{
    const QList<FileGroup> builtIn = m_env.groupStore().builtIn();
    // Without built-in categories to put back, the user's own stay: an empty list would leave no category.
    if (builtIn.isEmpty()) {
        setMessage(AppCopy::Message::restoreDefaultsFailed());
        return;
    }
    setGroups(AppCopy::Group::localized(builtIn));
    const SaveResult saved = m_env.groupStore().save(AppCopy::Group::stored(m_groups));
    // This is the base the next saveEdit() compares against, so it moves on only when the file
    // really holds the new set. After a failed save it still describes what was last read.
    if (saved)
        m_groupsLastRead = AppCopy::Group::stored(m_groups);
    // Restored categories need not include the selected one; without this the selection would name
    // an id that is no longer in the list.
    if (m_selection && m_selection->isGroup() && !group(m_selection->payload()))
        select(SidebarSelection::allTypes());
    else
        reloadRows();
    reportSaves({saved}, AppCopy::Message::restoredDefaults());
}

void AppModel::move(const QList<Target>& targets, const QList<Target>& ticked, const FileGroup& destination)
{
    // Without the destination the targets would leave their categories for none.
    if (!group(destination.id))
        return;
    const QSet<Target> candidates(targets.cbegin(), targets.cend());
    const QSet<Target> picked(ticked.cbegin(), ticked.cend());

    QList<FileGroup> sources;
    // With a category selected the move is out of that one alone. Otherwise it is out of each
    // category that lists at least one of the targets.
    if (const std::optional<FileGroup> selected = selectedGroup()) {
        sources.append(*selected);
    } else {
        for (const FileGroup& group : std::as_const(m_groups))
            if (std::any_of(group.targets.cbegin(), group.targets.cend(),
                            [&](const Target& target) { return candidates.contains(target); }))
                sources.append(group);
    }
    QSet<Target> shown;
    // Uses what the sources show, not only what they store, so targets seen in a catch-all count
    // as listed.
    for (const FileGroup& source : std::as_const(sources))
        for (const Target& target : shownTargets(source, m_otherTargets))
            shown.insert(target);

    // A companion moves only along with a category that lists it; a picked target moves in any case.
    QSet<Target> moving;
    // With targets a, b and c, only a ticked, and sources that show a and b, the move takes a and
    // b. The companion c stays where it is.
    for (const Target& target : candidates)
        if (picked.contains(target) || shown.contains(target))
            moving.insert(target);
    if (moving.isEmpty())
        return;

    for (const FileGroup& listed : std::as_const(sources)) {
        // As each save brings in what another computer saved meanwhile, a source is taken as it is now.
        std::optional<FileGroup> source = group(listed.id);
        // A catch-all stores nothing to take out, and the destination must keep what it already
        // has.
        if (!source || source->isCatchAll() || source->id == destination.id)
            continue;
        source->targets.removeIf([&](const Target& target) { return moving.contains(target); });
        update(*source);
    }

    // Looked up after the sources are saved: a copy taken earlier could write back a list that
    // those saves have since changed.
    std::optional<FileGroup> target = group(destination.id);
    if (!target)
        return;
    QList<Target> adding;
    for (const Target& moved : std::as_const(moving))
        if (!target->targets.contains(moved))
            adding.append(moved);
    // The set gives its members in no fixed order, so they are sorted to make the stored order the
    // same each time.
    std::sort(adding.begin(), adding.end());
    target->targets.append(adding);
    update(*target);
}

void AppModel::removeTarget(const Target& target)
{
    std::optional<FileGroup> selected = selectedGroup();
    if (!selected || selected->isCatchAll())
        return;
    selected->targets.removeAll(target);
    update(*selected);
}

QList<Target> AppModel::suggestions(const QString& text) const
{
    const std::optional<FileGroup> group = selectedGroup();
    if (!group)
        return {};
    const QList<Target> pieces = Target::split(text, group->kind);
    // Only the last piece is completed, so targets typed before it do not affect the suggestions.
    QString fragment = pieces.isEmpty() ? QString() : pieces.last().key();
    // A scheme's key ends in ":", which no known scheme name has.
    if (group->kind == Target::Kind::UrlScheme)
        fragment.chop(1);
    // One character would match too much. For schemes the colon is already off, so "m:" counts as
    // one character and gives nothing, while "ma:" searches for "ma".
    if (fragment.size() < 2)
        return {};

    const QSet<QString>& pool =
        group->kind == Target::Kind::UrlScheme ? m_cache.discovered.schemes : m_cache.discovered.extensions;
    const QList<Target> shown = shownTargets(*group, m_otherTargets);
    const QSet<Target> present(shown.cbegin(), shown.cend());
    QList<Target> found;
    for (const QString& name : pool) {
        if (!name.startsWith(fragment))
            continue;
        const std::optional<Target> target = Target::parse(name, group->kind);
        // Different names can parse to the same target, so repeats are dropped along with what the
        // category already shows.
        if (target && !present.contains(*target) && !found.contains(*target))
            found.append(*target);
    }
    // Shorter keys come first, equal lengths in alphabetical order: for "ps" that gives ps, psb,
    // psd. The closest completions therefore survive the cut to eight below.
    std::sort(found.begin(), found.end(), [](const Target& a, const Target& b) {
        const QString keyA = a.key();
        const QString keyB = b.key();
        return keyA.size() != keyB.size() ? keyA.size() < keyB.size() : keyA < keyB;
    });
    return found.mid(0, 8);
}

QList<GroupMatch> AppModel::matchesInOtherGroups() const
{
    const TypeFilter filter(m_extensionFilter);
    // Matches elsewhere are offered only when the filter leaves no row here. Under a narrower row
    // scope an empty list may be due to that scope, so nothing is offered then.
    if (filter.isEmpty() || !m_visibleRows.isEmpty() || m_rowScope != RowScope::All)
        return {};
    const std::optional<QString> selectedID =
        m_selection && m_selection->isGroup() ? std::optional(m_selection->payload()) : std::nullopt;
    const bool isAllTypes = m_selection && m_selection->kind() == SidebarSelection::Kind::AllTypes;
    QList<GroupMatch> matches;
    for (const FileGroup& group : byName(m_groups)) {
        // Without a selected category selectedID is empty and equals no id, so this first test
        // skips nothing.
        if (group.id == selectedID || (isAllTypes && group.id == FileGroup::catchAllID))
            continue;
        QList<Target> found;
        for (const Target& target : shownTargets(group, m_otherTargets))
            if (filter.matches(target))
                found.append(target);
        if (found.isEmpty())
            continue;
        std::sort(found.begin(), found.end());
        matches.append(GroupMatch{group, found});
    }
    return matches;
}
