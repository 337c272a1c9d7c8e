/*
 * Carries a chooser from the editor to the place it belongs, and on to the system. beginChooser()
 * fills the editing state and notes the profile, if there is one; saveChooser() reads that note to
 * write either a profile entry or the model's own chooser set. For the chooser set, the engine
 * then takes the type for Quorvalen, whereas a profile's chooser is only stored. App groups are
 * named lists of apps that askEveryTime() copies into a chooser for each ticked type.
 */
#include "AppModel.h"

#include "AppCopy.h"
#include "ModelHelpers.h"

#include <QCollator>
#include <QSet>

#include <algorithm>

// Choosers and app groups: the chooser editor, saving and removing a chooser in a profile or the chooser
// set, app groups, and making ticked types ask between a group's apps.

using ModelHelpers::storedProfile;

void AppModel::beginChooser(const Target& target, const std::optional<Profile>& profile)
{
    if (target.isScheme()) {
        setMessage(AppCopy::Chooser::schemeRefused(target.display()));
        return;
    }
    // Set on each start, to empty as well, because saveChooser() and its caller's profile are tied
    // together only by this value; one left from an earlier edit would send the chooser to the
    // wrong place.
    setEditingChooserProfileID(profile ? std::optional(profile->id) : std::nullopt);

    Chooser chooser{target, {}, {}};
    if (profile) {
        const auto entry = std::find_if(profile->entries.cbegin(), profile->entries.cend(),
                                        [&](const ProfileEntry& e) { return e.target == target; });
        // An entry that asks already supplies its apps; one with a single app offers that app as
        // the first choice. The path rules come along in both cases.
        if (entry != profile->entries.cend()) {
            if (entry->ask())
                chooser.apps = *entry->ask();
            else if (entry->runner)
                chooser.apps = {*entry->runner};
            chooser.paths = entry->paths();
        }
    } else if (const std::optional<Chooser> existing = m_choosers.chooser(target)) {
        chooser = *existing;
    } else {
        // A new chooser starts with the app that opens the type now: behind Quorvalen, its route's app.
        const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                      [&](const TargetRow& r) { return r.target == target; });
        if (row != m_rows.cend()) {
            // If the row is routed to app A, the editor starts with A. If it is unrouted and its
            // handler is Quorvalen itself, the editor starts empty.
            const std::optional<AppRef>& opener = row->routedTo ? row->routedTo : row->handler;
            if (opener && !m_env.proxy().isSelf(*opener))
                chooser.apps = {Runner(*opener)};
        }
    }
    setEditingChooser(chooser);
}

// Without a profile id the question is about the model's chooser set. With one, only that
// profile's entry counts, and a profile that has gone answers no.
bool AppModel::isChooser(const Target& target, const std::optional<QString>& profileID) const
{
    if (!profileID)
        return m_choosers.contains(target);
    const std::optional<Profile> profile = storedProfile(m_profiles, *profileID);
    if (!profile)
        return false;
    const auto entry = std::find_if(profile->entries.cbegin(), profile->entries.cend(),
                                    [&](const ProfileEntry& e) { return e.target == target; });
    return entry != profile->entries.cend() && entry->asks();
}

void AppModel::saveChooser(const Chooser& edited)
{
    Chooser chooser = edited;
    chooser.apps.removeIf([&](const Runner& app) { return app.bundleID == m_env.proxy().bundleID; });
    QSet<QString> offered;
    for (const Runner& app : std::as_const(chooser.apps))
        offered.insert(app.bundleID);
    // Runs after Quorvalen is taken out above, so that its rules go too. With apps X and Y cut
    // down to X, the rules pointing to Y are dropped, as they would open an app no longer offered.
    chooser.paths.removeIf([&](const auto& rule) { return !offered.contains(rule.key()); });

    // Copied before the editing state is cleared, since the rest of the method depends on it.
    const std::optional<QString> profileID = m_editingChooserProfileID;
    setEditingChooser(std::nullopt);
    setEditingChooserProfileID(std::nullopt);

    // A chooser with nothing to offer cannot ask, so saving it empty means removing it.
    if (chooser.apps.isEmpty()) {
        removeChooser(chooser.target, profileID);
        return;
    }
    if (profileID) {
        // The profile may have gone while the editor was open: its edit goes with it, rather than becoming
        // a chooser of the whole system.
        std::optional<Profile> profile = storedProfile(m_profiles, *profileID);
        if (!profile)
            return;
        // Only an existing entry is replaced; an entry removed while the editor was open is not
        // created again. The replacement has no single runner, since the list of apps takes its
        // place.
        const auto entry = std::find_if(profile->entries.begin(), profile->entries.end(),
                                        [&](const ProfileEntry& e) { return e.target == chooser.target; });
        if (entry == profile->entries.end())
            return;
        *entry = ProfileEntry(chooser.target, std::nullopt, chooser.apps, chooser.paths);
        update(*profile);
        return;
    }

    // Undoing the change ends only an asking it began.
    QList<Target> beginAsking;
    // Has to be read before the set changes below, after which the target would always count as
    // asking already.
    if (!m_choosers.contains(chooser.target))
        beginAsking.append(chooser.target);
    ChooserSet choosers = m_choosers;
    choosers.set(chooser);
    setChoosers(choosers);
    // Saves m_choosers, so it must follow setChoosers().
    reportSaves({m_env.chooserStore().save(m_choosers)});
    reloadRows();

    // Quorvalen takes the type, so files of it come to the chooser.
    const std::optional<ResolvedTarget> resolved = resolvedTarget(chooser.target);
    // The chooser is stored by now in any case. Only taking over the type is left out when the
    // target does not resolve or another change is being applied.
    if (!resolved || m_isApplying)
        return;
    run({}, [engine = m_env.engine(), resolved = *resolved, label = chooser.target.display(),
             beginAsking](const AssociationEngine::Progress& progress) mutable {
        return engine.ask({resolved}, label, progress, beginAsking);
    });
}

// Ends the asking and nothing more: no engine run starts here, so the type's handler is not
// changed by this method. In a profile the entry stays, with its runner and path rules, and only
// its list of apps to ask between is cleared.
void AppModel::removeChooser(const Target& target, const std::optional<QString>& profileID)
{
    setEditingChooser(std::nullopt);
    setEditingChooserProfileID(std::nullopt);
    if (profileID) {
        // A profile that has gone takes its edit with it.
        std::optional<Profile> profile = storedProfile(m_profiles, *profileID);
        if (!profile)
            return;
        const auto entry = std::find_if(profile->entries.begin(), profile->entries.end(),
                                        [&](const ProfileEntry& e) { return e.target == target; });
        if (entry == profile->entries.end())
            return;
        *entry = ProfileEntry(entry->target, entry->runner, std::nullopt, entry->paths());
        update(*profile);
        return;
    }
    if (!m_choosers.contains(target))
        return;
    ChooserSet choosers = m_choosers;
    choosers.remove(target);
    setChoosers(choosers);
    // The result is kept until the rows are reloaded, then reported together with the message that
    // asking has stopped.
    const SaveResult saved = m_env.chooserStore().save(m_choosers);
    reloadRows();
    reportSaves({saved}, AppCopy::Chooser::stopped(target.display()));
}

void AppModel::saveAppGroup(const QString& name, const QList<Runner>& apps)
{
    const QString trimmed = name.trimmed();
    QList<Runner> kept = apps;
    kept.removeIf([&](const Runner& app) { return app.bundleID == m_env.proxy().bundleID; });
    if (trimmed.isEmpty() || kept.isEmpty())
        return;

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<AppGroup> groups = m_appGroups;
    const auto same = std::find_if(groups.begin(), groups.end(), [&](const AppGroup& group) {
        return collator.compare(group.name, trimmed) == 0;
    });
    // Names are compared without regard to case. Saving "editors" when "Editors" exists replaces
    // that group's apps and keeps its id and spelling, so no second group appears.
    if (same != groups.end())
        same->apps = kept;
    else
        groups.append(AppGroup{ModelHelpers::newID(), trimmed, kept});
    reportSave(saveAppGroups(groups));
}

// Choosers made from the group hold their own copy of its apps, so they go on asking as before.
void AppModel::deleteAppGroup(const AppGroup& group)
{
    QList<AppGroup> groups = m_appGroups;
    groups.removeIf([&](const AppGroup& stored) { return stored.id == group.id; });
    reportSave(saveAppGroups(groups));
}

void AppModel::askEveryTime(const AppGroup& group)
{
    QList<Target> targets = selectedTargets();
    // Schemes cannot have a chooser. In a mixed selection they are left out without a message, and
    // the file types go ahead.
    targets.removeIf([](const Target& target) { return target.isScheme(); });
    if (targets.isEmpty() || group.apps.isEmpty())
        return;
    QList<Target> beginAsking;
    // Noted before the loop below adds the targets, so that undo ends the asking only for types
    // that were not asking before.
    for (const Target& target : std::as_const(targets))
        if (!m_choosers.contains(target))
            beginAsking.append(target);
    for (const Target& target : std::as_const(targets)) {
        ChooserSet choosers = m_choosers;
        // Replaces a chooser the type already had, its path rules included. The set is saved once,
        // after the loop.
        choosers.set(Chooser{target, group.apps, {}});
        setChoosers(choosers);
    }
    reportSaves({m_env.chooserStore().save(m_choosers)});
    reloadRows();

    QList<ResolvedTarget> resolved;
    // A target that does not resolve keeps its stored chooser but is not passed to the engine.
    for (const Target& target : std::as_const(targets))
        if (const std::optional<ResolvedTarget> found = resolvedTarget(target))
            resolved.append(*found);
    if (resolved.isEmpty() || m_isApplying)
        return;
    // One run covers all the resolved types, labelled with the group's name. The values are
    // captured by copy, so the work does not refer to this method's locals.
    run({}, [engine = m_env.engine(), resolved, label = group.name,
             beginAsking](const AssociationEngine::Progress& progress) mutable {
        return engine.ask(resolved, label, progress, beginAsking);
    });
}
