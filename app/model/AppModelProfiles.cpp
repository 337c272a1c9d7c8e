/*
 * Builds the rows of the selected profile from its stored entries and the cache, and writes edits
 * back to the profile list. On the way in, entries become m_profileRows, from which the visible
 * rows and the bulk choices are derived; both have to be rebuilt after a tick changes. On the way
 * out, an edit usually looks up the stored profile by id, changes a copy and passes that on to be
 * saved. Ticks live in the rows and not in the profile, so a reload carries them over by target.
 */
#include "AppModel.h"

#include "AppCopy.h"
#include "ModelHelpers.h"

#include <QSet>

// Profile editing: the rows of the selected profile, their ticks and bulk choices, new, duplicated and
// deleted profiles, and edits of entries. Every change writes the whole profile list, made on the file as it
// is now (AppModelDocuments.cpp).

namespace {

// An entry with its own app (or none) that no longer asks. Its path rules stay: they come back into use if
// it asks again.
ProfileEntry withRunner(const ProfileEntry& entry, const std::optional<Runner>& runner)
{
    // The empty third argument is the list of apps offered when asking; leaving it out is what
    // ends the asking.
    return ProfileEntry(entry.target, runner, std::nullopt, entry.paths());
}

using ModelHelpers::storedProfile;

// The stored profile whose first entry for the target has the app given (or none) and no longer asks; none
// when there is no such profile or entry.
std::optional<Profile> withEntryRunner(const QList<Profile>& profiles, const QString& id,
                                       const Target& target, const std::optional<Runner>& runner)
{
    // This is a copy, so the edit below does not touch `profiles`; it takes effect when the caller
    // saves the returned profile.
    std::optional<Profile> stored = storedProfile(profiles, id);
    if (!stored)
        return std::nullopt;
    const auto entry = std::find_if(stored->entries.begin(), stored->entries.end(),
                                    [&](const ProfileEntry& e) { return e.target == target; });
    if (entry == stored->entries.end())
        return std::nullopt;
    *entry = withRunner(*entry, runner);
    return stored;
}

} // namespace

// Joins each entry with what the cache knows about its target, then replaces the rows as a whole.
// With no profile selected, rows and choices are emptied, so nothing of the former profile stays
// on the page.
void AppModel::reloadProfileRows()
{
    const std::optional<Profile> profile = selectedProfile();
    if (!profile) {
        setProfileRows({});
        setVisibleProfileRows({});
        setProfileRunnerChoices({});
        setSelectedProfileRunner(std::nullopt);
        return;
    }
    // Has to be read before setProfileRows() replaces the old rows. A target that had no row until
    // now starts without a tick.
    QSet<Target> ticked;
    for (const ProfileRow& row : std::as_const(m_profileRows))
        if (row.enabled)
            ticked.insert(row.target);
    const DiscoveredTypes& discovered = m_cache.discovered;

    QList<ProfileRow> rows;
    rows.reserve(profile->entries.size());
    for (const ProfileEntry& entry : profile->entries) {
        ProfileRow row(entry.target);
        row.resolved = resolvedTarget(entry.target);
        // Stays empty for an unresolved target, which then skips the lookups of routes and shared
        // extensions.
        const std::optional<QString> type = row.resolved ? row.resolved->typeIdentifier() : std::nullopt;
        if (entry.runner) {
            // `runner` can stay empty while runnerName is set: an app that cannot be found is
            // still shown under the name stored in the entry.
            row.runner = installed(*entry.runner);
            row.runnerName = entry.runner->name;
            row.isHeldByProxy = entry.runner->bundleID == m_env.proxy().bundleID;
        }
        // This is about the handler in the cache, whereas isHeldByProxy is about the profile's
        // entry. The two can differ, for instance when the profile has not been applied.
        if (const auto handler = m_cache.handlers.constFind(entry.target.key());
            handler != m_cache.handlers.constEnd())
            row.isRoutedNow = m_env.proxy().isSelf(*handler);
        if (row.isHeldByProxy && type)
            if (const auto routed = m_cache.routeTargets.constFind(*type);
                routed != m_cache.routeTargets.constEnd())
                row.routedTo = *routed;
        row.candidates = candidates(row.resolved);
        row.enabled = ticked.contains(entry.target);
        if (type)
            row.sharedWith = m_cache.sharedExtensions.value(*type);
        // The app passed along is the one that opens the target in the end: the route's
        // destination where there is one, else the entry's own app.
        row.recordedDefault = recordedDefault(row.resolved, row.routedTo ? row.routedTo : row.runner);
        const QSet<QString>& declared = entry.target.isScheme() ? discovered.schemes : discovered.extensions;
        // An empty set is taken as nothing known about declared types. Without that test, every
        // row would be marked undeclared as long as the set is empty.
        row.isUndeclared = !declared.isEmpty() && !declared.contains(entry.target.text());
        row.ask = entry.ask().value_or(QList<Runner>());
        rows.append(std::move(row));
    }
    // The two calls that follow read m_profileRows, so the new rows must be in place first.
    setProfileRows(rows);
    refilterProfileRows();
    reloadProfileBulkChoices();
}

// Filtering changes what is shown, not what is ticked. Rows that are filtered out keep their ticks
// in m_profileRows, and bulk edits still reach them.
void AppModel::refilterProfileRows()
{
    setVisibleProfileRows(
        ModelHelpers::filteredRows(m_profileRows, m_rowScope, m_extensionFilter,
                                   [](const ProfileRow& row) { return !row.ask.isEmpty(); }));
}

// Works out the apps offered for the ticked rows and which one is preselected. Rows ticked with A
// and A leave one name, so A is preselected. A and B, or A and a row without an app, leave two,
// and nothing is. Ticked rows that all lack an app leave a single empty name, which selects
// nothing either.
void AppModel::reloadProfileBulkChoices()
{
    QList<Target> ticked;
    QList<Target> all;
    QList<std::optional<QString>> names;
    for (const ProfileRow& row : std::as_const(m_profileRows)) {
        all.append(row.target);
        if (row.enabled) {
            ticked.append(row.target);
            if (!names.contains(row.runnerName))
                names.append(row.runnerName);
        }
    }
    // With no tick at all, the choices cover the whole profile instead of being empty.
    QList<AppRef> choices = candidates(ticked.isEmpty() ? all : ticked);

    // Kept apart because the rows can agree on a name whose app cannot be found; the name is then
    // set and the app is not.
    std::optional<QString> name;
    std::optional<AppRef> selected;
    if (names.size() == 1 && names.first()) {
        name = names.first();
        for (const ProfileRow& row : std::as_const(m_profileRows)) {
            if (row.enabled && row.runnerName == name) {
                selected = row.runner;
                break;
            }
        }
    }
    // The app in use need not be among the candidates. It is added so that the selection is part
    // of the list, and it comes last because the others are already sorted.
    if (selected && !choices.contains(*selected))
        choices.append(*selected);
    setProfileRunnerChoices(choices);
    setSelectedProfileRunner(selected);
    setSelectedProfileRunnerName(name);
}

// Merges the apps known for several targets into one list sorted by name. An app listed for
// several targets is taken once, by bundleID, and the proxy is left out.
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
        // Noted before the target is resolved, so an extension that cannot be resolved still
        // brings in the apps that routes lead to.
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

std::optional<AppRef> AppModel::installed(const Runner& runner) const
{
    // An answer in the cache is returned as it stands; the registry is asked just for apps the
    // cache does not hold.
    if (const auto known = m_cache.runners.constFind(runner.bundleID); known != m_cache.runners.constEnd())
        return *known;
    return m_env.registry()->application(runner);
}

// Goes through all rows, not the visible ones, so a ticked row hidden by the filter is part of
// every bulk edit built on this list.
QList<Target> AppModel::selectedProfileTargets() const
{
    QList<Target> targets;
    for (const ProfileRow& row : m_profileRows)
        if (row.enabled)
            targets.append(row.target);
    return targets;
}

bool AppModel::hasProfileSelection() const
{
    return std::any_of(m_profileRows.cbegin(), m_profileRows.cend(),
                       [](const ProfileRow& row) { return row.enabled; });
}

// Covers all rows, ticked or not. A profile of extensions alone gives that kind; one that mixes
// extensions and schemes, or has no rows, gives none.
std::optional<Target::Kind> AppModel::profileKind() const
{
    if (m_profileRows.isEmpty())
        return std::nullopt;
    const Target::Kind kind = m_profileRows.first().target.kind();
    const bool shared = std::all_of(m_profileRows.cbegin(), m_profileRows.cend(),
                                    [&](const ProfileRow& row) { return row.target.kind() == kind; });
    return shared ? std::optional(kind) : std::nullopt;
}

std::optional<QString> AppModel::selectedProfileRecordedDefaultName() const
{
    QStringList names;
    for (const ProfileRow& row : m_profileRows)
        if (row.enabled && row.recordedDefault)
            names.append(row.recordedDefault->name);
    return ModelHelpers::soleName(names);
}

bool AppModel::hasSelectedProfileRecordedDefault() const
{
    return std::any_of(m_profileRows.cbegin(), m_profileRows.cend(),
                       [](const ProfileRow& row) { return row.enabled && row.recordedDefault; });
}

void AppModel::setProfileEnabled(bool enabled, const Target& target)
{
    const auto found = std::find_if(m_profileRows.cbegin(), m_profileRows.cend(),
                                    [&](const ProfileRow& row) { return row.target == target; });
    if (found == m_profileRows.cend())
        return;
    QList<ProfileRow> rows = m_profileRows;
    // The iterator belongs to m_profileRows, so its distance from the start serves as the index
    // into the copy: the third row gives 2.
    rows[found - m_profileRows.cbegin()].enabled = enabled;
    setProfileRows(rows);
    refilterProfileRows();
    reloadProfileBulkChoices();
}

// Affects just the rows that pass the current filter. Their targets are collected first and the
// ticks then set in the full list, because the visible rows are derived from it and would be
// overwritten. An unresolved row cannot be recognised as browser-owned and is ticked like the
// others.
void AppModel::setAllProfileEnabled(bool enabled)
{
    // Browser-owned rows keep their tick: the default-browser setting decides those targets.
    QSet<Target> eligible;
    for (const ProfileRow& row : std::as_const(m_visibleProfileRows))
        if (!row.resolved || !row.resolved->isBrowserOwned())
            eligible.insert(row.target);
    QList<ProfileRow> rows = m_profileRows;
    for (ProfileRow& row : rows)
        if (eligible.contains(row.target))
            row.enabled = enabled;
    setProfileRows(rows);
    refilterProfileRows();
    reloadProfileBulkChoices();
}

void AppModel::addProfile()
{
    // The id is made before the save, so the same value can select the profile afterwards.
    const Profile added{ModelHelpers::newID(), AppCopy::Sidebar::newProfileName(), {}};
    reportSave(saveProfiles(m_profiles + QList<Profile>{added}));
    select(SidebarSelection::profile(added.id));
}

void AppModel::duplicate(const Profile& profile)
{
    // The copy needs an id of its own: profiles are looked up and deleted by id, so with a shared
    // one, deleting either would remove both.
    const Profile copy{ModelHelpers::newID(), AppCopy::Sidebar::copyName(profile.name), profile.entries};
    reportSave(saveProfiles(m_profiles + QList<Profile>{copy}));
    select(SidebarSelection::profile(copy.id));
}

void AppModel::deleteProfile(const Profile& profile)
{
    // Selection and neighbour are worked out while the profile is still in the list; after the
    // save its place among the others is gone.
    const std::optional<Profile> selected = selectedProfile();
    const bool wasSelected = selected && selected->id == profile.id;
    const std::optional<Profile> next = neighbour(profile.id, profilesByName());
    QList<Profile> profiles = m_profiles;
    profiles.removeIf([&](const Profile& stored) { return stored.id == profile.id; });
    reportSave(saveProfiles(profiles));
    if (!wasSelected)
        reloadRows();
    // The neighbour may have gone with another computer's changes, saved meanwhile.
    else if (next && storedProfile(m_profiles, next->id))
        select(SidebarSelection::profile(next->id));
    else
        select(SidebarSelection::allTypes());
}

// Uses up the typed name and the pending targets before checking them, so a blank name or a lack
// of entries also ends the attempt and leaves nothing pending for the next one.
void AppModel::confirmNewProfile()
{
    const QString name = m_newProfileName.value_or(QString()).trimmed();
    setNewProfileName(std::nullopt);
    // Pending targets, once set, replace the ticked ones. A pending list that is empty counts as
    // set and yields no entries, so no profile is made.
    const QList<ProfileEntry> made = entries(m_pendingProfileTargets.value_or(selectedTargets()));
    setPendingProfileTargets(std::nullopt);
    if (name.isEmpty() || made.isEmpty())
        return;
    const Profile added{ModelHelpers::newID(), name, made};
    reportSave(saveProfiles(m_profiles + QList<Profile>{added}));
    select(SidebarSelection::profile(added.id));
}

void AppModel::cancelNewProfile()
{
    setNewProfileName(std::nullopt);
    setPendingProfileTargets(std::nullopt);
}

// Records how the targets open at present, in the order of m_rows and not of `targets`. Repeated
// targets give no extra entries, and a target without a row gives none. A chooser wins over any
// handler and is stored with its apps and path rules.
QList<ProfileEntry> AppModel::entries(const QList<Target>& targets) const
{
    const QSet<Target> wanted(targets.cbegin(), targets.cend());
    QList<ProfileEntry> made;
    for (const TargetRow& row : m_rows) {
        if (!wanted.contains(row.target))
            continue;
        if (const std::optional<Chooser> chooser = m_choosers.chooser(row.target)) {
            made.append(ProfileEntry(row.target, std::nullopt, chooser->apps, chooser->paths));
            continue;
        }
        // For a routed type the destination is stored, not the proxy: if the proxy holds the type
        // and routes it to an editor, the entry names the editor. When the proxy holds it and no
        // destination is known, the entry has no app.
        const std::optional<AppRef>& opener = row.routedTo ? row.routedTo : row.handler;
        if (!opener || m_env.proxy().isSelf(*opener))
            made.append(ProfileEntry(row.target));
        else
            made.append(ProfileEntry(row.target, Runner(*opener)));
    }
    return made;
}

void AppModel::addTargets(const QList<Target>& targets, const Profile& profile)
{
    std::optional<Profile> stored = storedProfile(m_profiles, profile.id);
    if (!stored)
        return;
    const QList<ProfileEntry> added = entries(targets);
    if (added.isEmpty())
        return;
    // An entry already there is replaced as a whole, its path rules included, but keeps its
    // position; new targets go to the end.
    for (const ProfileEntry& entry : added) {
        const auto same = std::find_if(stored->entries.begin(), stored->entries.end(),
                                       [&](const ProfileEntry& e) { return e.target == entry.target; });
        if (same != stored->entries.end())
            *same = entry;
        else
            stored->entries.append(entry);
    }
    // The count includes replaced entries: adding three targets of which one was already in the
    // profile reports 3.
    if (const std::optional<DocumentSave> saved = replaceProfile(*stored))
        reportSave(*saved, AppCopy::Message::addedToProfile(added.size(), stored->name));
}

// `profile` serves for its id alone; the entries come from m_profiles. If the profile or the entry
// is no longer there, nothing is saved.
void AppModel::setEntryRunner(const AppRef& app, const Target& target, const Profile& profile)
{
    if (const std::optional<Profile> edited = withEntryRunner(m_profiles, profile.id, target, Runner(app)))
        update(*edited);
}

// The entry remains in the profile without an app; removeEntry() is what takes the target out.
void AppModel::clearEntryRunner(const Target& target, const Profile& profile)
{
    if (const std::optional<Profile> edited = withEntryRunner(m_profiles, profile.id, target, std::nullopt))
        update(*edited);
}

// Takes out every entry for the target, where setEntryRunner() and clearEntryRunner() change the
// first one.
void AppModel::removeEntry(const Target& target, const Profile& profile)
{
    std::optional<Profile> stored = storedProfile(m_profiles, profile.id);
    if (!stored)
        return;
    stored->entries.removeIf([&](const ProfileEntry& entry) { return entry.target == target; });
    update(*stored);
}

void AppModel::setRunnerForSelectedEntries(const AppRef& app, const Profile& profile)
{
    const QList<Target> ticked = selectedProfileTargets();
    if (!ticked.isEmpty())
        setEntryRunnerRecord(Runner(app), ticked, profile);
}

void AppModel::clearRunnerForSelectedEntries(const Profile& profile)
{
    const QList<Target> ticked = selectedProfileTargets();
    if (!ticked.isEmpty())
        setEntryRunnerRecord(std::nullopt, ticked, profile);
}

// With nothing ticked it returns before update(), so no needless save is made.
void AppModel::removeSelectedEntries(const Profile& profile)
{
    std::optional<Profile> stored = storedProfile(m_profiles, profile.id);
    const QList<Target> ticked = selectedProfileTargets();
    if (!stored || ticked.isEmpty())
        return;
    stored->entries.removeIf([&](const ProfileEntry& entry) { return ticked.contains(entry.target); });
    update(*stored);
}

// Uses the record the row got at the last reload. The app is not looked up, so an entry can name a
// recorded app that is not installed, whereas restoring a handler stops there with a message.
void AppModel::restoreRecordedDefaultEntry(const Target& target, const Profile& profile)
{
    const auto row = std::find_if(m_profileRows.cbegin(), m_profileRows.cend(),
                                  [&](const ProfileRow& r) { return r.target == target; });
    if (row == m_profileRows.cend() || !row->recordedDefault)
        return;
    setEntryRunnerRecord(row->recordedDefault, {target}, profile);
}

void AppModel::restoreRecordedDefaultForSelectedEntries(const Profile& profile)
{
    std::optional<Profile> stored = storedProfile(m_profiles, profile.id);
    if (!stored)
        return;
    // The first ticked row of a target decides.
    QHash<Target, Runner> recorded;
    for (const ProfileRow& row : std::as_const(m_profileRows))
        if (row.enabled && row.recordedDefault && !recorded.contains(row.target))
            recorded.insert(row.target, *row.recordedDefault);
    if (recorded.isEmpty())
        return;
    // Each target gets its own recorded app, which is why setEntryRunnerRecord(), with one app for
    // all, is not used. Ticked entries without a record keep what they have.
    for (ProfileEntry& entry : stored->entries)
        if (const auto runner = recorded.constFind(entry.target); runner != recorded.constEnd())
            entry = withRunner(entry, *runner);
    update(*stored);
}

// Gives one app, or none, to every entry whose target is listed and saves once for all of them.
// Listed targets that the stored profile does not contain are passed over, not added.
void AppModel::setEntryRunnerRecord(const std::optional<Runner>& runner, const QList<Target>& targets,
                                    const Profile& profile)
{
    std::optional<Profile> stored = storedProfile(m_profiles, profile.id);
    if (!stored)
        return;
    for (ProfileEntry& entry : stored->entries)
        if (targets.contains(entry.target))
            entry = withRunner(entry, runner);
    update(*stored);
}
