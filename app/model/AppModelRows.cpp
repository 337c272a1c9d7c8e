/*
 * Builds the table of targets for the current sidebar selection, along with the ticks, the
 * filtered rows, the app choices and the move destinations that depend on it. reloadOtherTargets
 * derives the full target lists from the discovery cache and the groups, and reloadRows draws on
 * them as they stand. m_rows is the master list: refilter and reloadRunnerChoices derive their
 * results from it, so it must be set before they run. Ticks live in the rows themselves, and the
 * query methods read them from m_rows, so rows hidden by the filter count too.
 */
#include "AppModel.h"

#include "ModelHelpers.h"
#include "Signposts.h"
#include "UTIResolver.h"

#include <QSet>

#include <algorithm>

namespace {

// Ends the "Rows" interval on every way out of a rebuild.
class RowsInterval
{
public:
    RowsInterval()
        : m_state(Signposts::beginInterval("Rows"))
    {}
    ~RowsInterval() { Signposts::endInterval(m_state); }
    // A copy would end the same interval a second time when it is destroyed.
    RowsInterval(const RowsInterval&) = delete;
    RowsInterval& operator=(const RowsInterval&) = delete;

private:
    Signposts::IntervalState m_state;
};

// Each target once, by key.
QList<Target> uniqueSorted(const QList<Target>& targets)
{
    // The set drops duplicates but has no fixed order, so the sort must come after it.
    QList<Target> unique = QSet<Target>(targets.cbegin(), targets.cend()).values();
    std::sort(unique.begin(), unique.end());
    return unique;
}

// A category the ticked rows may move to, with the targets it already lists.
struct Destination
{
    FileGroup group;
    QSet<Target> members;
};

} // namespace

void AppModel::reloadOtherTargets()
{
    QMap<Target::Kind, QList<Target>> others;
    for (const Target::Kind kind : Target::allKinds())
        others.insert(kind, FileGroup::catchAllTargets(m_cache.discovered, kind, m_groups));
    setOtherTargets(others);

    QList<Target> extensions = others.value(Target::Kind::FileExtension);
    QList<Target> schemes = others.value(Target::Kind::UrlScheme);
    // A target that two groups list is appended twice here, and uniqueSorted keeps one of them.
    for (const FileGroup& group : std::as_const(m_groups))
        (group.kind == Target::Kind::UrlScheme ? schemes : extensions).append(group.targets);
    setAllTargets(uniqueSorted(extensions));
    setAllSchemes(uniqueSorted(schemes));
}

void AppModel::reloadRows()
{
    const RowsInterval interval;

    const std::optional<FileGroup> selected = selectedGroup();
    const bool isAllTypes = m_selection && m_selection->kind() == SidebarSelection::Kind::AllTypes;
    const bool isApp = m_selection && m_selection->isApp();
    QList<Target> targets;
    if (selected) {
        // A catch-all page takes its targets from m_otherTargets by kind, not from the group's own
        // list.
        targets = selected->isCatchAll() ? m_otherTargets.value(selected->kind) : selected->targets;
    } else if (isAllTypes) {
        targets = m_allTargets;
    } else if (isApp) {
        // No list is stored for an app page. It is found by asking opener about every known
        // target, extensions and schemes alike, and comparing bundle IDs.
        for (const QList<Target>* known : {&m_allTargets, &m_allSchemes})
            for (const Target& target : *known)
                if (const std::optional<AppRef> app = opener(target);
                    app && app->bundleID == m_selection->payload())
                    targets.append(target);
    } else {
        // A profile, no selection, or a group id that matches no group ends here. The lists
        // derived from the rows are emptied as well, so nothing of the former page stays on show.
        setRows({});
        setVisibleRows({});
        setRunnerChoices({});
        setSelectedRunner(std::nullopt);
        setBulkMoveDestinations({});
        reloadProfileRows();
        return;
    }

    // m_rows still holds the previous rows at this point. Their ticks have to be collected before
    // setRows replaces them below.
    QSet<Target> ticked;
    for (const TargetRow& row : std::as_const(m_rows))
        if (row.enabled)
            ticked.insert(row.target);

    // The categories rows may move to, by name and kind, each with its members; made once per rebuild.
    QMap<Target::Kind, QList<Destination>> destinations;
    for (const FileGroup& group : byName(m_groups)) {
        // The group on show is left out because its rows are already in it.
        if (group.isCatchAll() || (selected && group.id == selected->id))
            continue;
        destinations[group.kind].append(
            Destination{group, QSet<Target>(group.targets.cbegin(), group.targets.cend())});
    }

    // The category names per target, only on the pages that show them.
    QHash<Target, QStringList> categoryNames;
    if (isAllTypes || isApp) {
        for (const FileGroup& group : byName(m_groups)) {
            if (group.isCatchAll())
                continue;
            // Going through a set adds the group's name once even if the group lists a target
            // twice. The outer loop runs by name, so each target's names come out in that order.
            for (const Target& target : QSet<Target>(group.targets.cbegin(), group.targets.cend()))
                categoryNames[target].append(group.name);
        }
    }

    std::stable_sort(targets.begin(), targets.end());

    // Targets that resolve to the same association share one candidates lookup: three extensions
    // with one association key cause a single call.
    QHash<QString, QList<AppRef>> candidatesByAssociation;
    const QHash<QString, Target> asking = askingTypes();
    QList<TargetRow> rows;
    rows.reserve(targets.size());
    for (const Target& target : std::as_const(targets)) {
        TargetRow row(target);
        row.resolved = resolvedTarget(target);
        // A row that does not resolve after the rebuild loses the tick it had.
        row.enabled = row.resolved && ticked.contains(target);
        if (const auto handler = m_cache.handlers.constFind(target.key());
            handler != m_cache.handlers.constEnd())
            row.handler = *handler;
        row.isHeldByProxy = row.handler && m_env.proxy().isSelf(*row.handler);
        row.routedTo = routeTarget(row.handler, row.resolved);
        if (row.resolved) {
            const QString association = row.resolved->association().key();
            auto known = candidatesByAssociation.constFind(association);
            if (known == candidatesByAssociation.constEnd())
                known = candidatesByAssociation.insert(association, candidates(row.resolved));
            row.candidates = *known;
            if (const std::optional<QString> type = row.resolved->typeIdentifier())
                row.sharedWith = m_cache.sharedExtensions.value(*type);
        }
        // On the page of all types, a target that groups A and B list is offered only the
        // remaining groups of its kind.
        for (const Destination& destination : destinations.value(target.kind()))
            if (!destination.members.contains(target))
                row.moveDestinations.append(destination.group);
        // The app a row is routed to counts before the handler, the same precedence
        // likeliestRunner uses.
        row.recordedDefault = recordedDefault(row.resolved, row.routedTo ? row.routedTo : row.handler);
        const QSet<QString>& declared =
            target.isScheme() ? m_cache.discovered.schemes : m_cache.discovered.extensions;
        // An empty set of declarations marks no row as undeclared; without that check, every row
        // would be marked while the set is empty.
        row.isUndeclared = !declared.isEmpty() && !declared.contains(target.text());
        row.isChooser = m_choosers.contains(target);
        row.followedChooser = followedChooser(row, asking);
        row.categories = categoryNames.value(target);
        rows.append(std::move(row));
    }

    // The bulk list goes by kind alone. Unlike a row's moveDestinations, it keeps groups that
    // already list some of the ticked targets.
    QList<FileGroup> bulk;
    for (const Destination& destination :
         destinations.value(selected ? selected->kind : Target::Kind::FileExtension))
        bulk.append(destination.group);

    setRows(rows);
    setBulkMoveDestinations(bulk);
    refilter();
    reloadRunnerChoices();
    reloadProfileRows();
}

// Leaves m_rows untouched, so a row that drops out of view keeps its tick.
void AppModel::refilter()
{
    setVisibleRows(ModelHelpers::filteredRows(m_rows, m_rowScope, m_extensionFilter,
                                              [](const TargetRow& row) { return row.asks(); }));
}

void AppModel::reloadRunnerChoices()
{
    const bool listsTypes =
        selectedGroup() ||
        (m_selection && (m_selection->isApp() || m_selection->kind() == SidebarSelection::Kind::AllTypes));
    if (!listsTypes) {
        setRunnerChoices({});
        setSelectedRunner(std::nullopt);
        return;
    }
    QList<Target> targets;
    targets.reserve(m_rows.size());
    for (const TargetRow& row : std::as_const(m_rows))
        targets.append(row.target);
    // The choices cover the targets of all rows, whether or not they are ticked or visible.
    QList<AppRef> choices = candidates(targets);

    // A runner chosen by hand wins, then the likeliest one, then the first candidate.
    std::optional<AppRef> preselected = m_chosenRunner ? m_chosenRunner : likeliestRunner();
    if (!preselected && !choices.isEmpty())
        preselected = choices.first();
    // The preselected app need not be among the candidates. Appending it makes sure the selected
    // runner is in the list.
    if (preselected && !choices.contains(*preselected))
        choices.append(*preselected);
    setRunnerChoices(choices);
    setSelectedRunner(preselected);
}

// Returns the app that most rows open with, or nothing if no row names an app other than the
// proxy. With rows opening in A, B, B, A both count 2 and A wins: it was met first, and only a
// strictly higher count replaces the best.
std::optional<AppRef> AppModel::likeliestRunner() const
{
    QList<AppRef> apps;
    QHash<QString, int> counts;
    for (const TargetRow& row : std::as_const(m_rows)) {
        const std::optional<AppRef>& app = row.routedTo ? row.routedTo : row.handler;
        if (!app || m_env.proxy().isSelf(*app))
            continue;
        // The post-increment yields the count before this row, which is 0 on first sight, so each
        // app enters the list once and in row order.
        if (counts[app->bundleID]++ == 0)
            apps.append(*app);
    }
    std::optional<AppRef> best;
    int bestCount = 0;
    for (const AppRef& app : std::as_const(apps)) {
        if (const int count = counts.value(app.bundleID); count > bestCount) {
            best = app;
            bestCount = count;
        }
    }
    return best;
}

// Ticked rows that do not resolve or that are browser-owned are left out, so this can be empty
// while hasSelection is true.
QList<ResolvedTarget> AppModel::enabledTargets() const
{
    QList<ResolvedTarget> targets;
    for (const TargetRow& row : m_rows)
        if (row.enabled && row.resolved && !row.resolved->isBrowserOwned())
            targets.append(*row.resolved);
    return targets;
}

// Unlike enabledTargets, this keeps ticked rows that do not resolve, so removeSelected can take
// those out of a group too.
QList<Target> AppModel::selectedTargets() const
{
    QList<Target> targets;
    for (const TargetRow& row : m_rows)
        if (row.enabled)
            targets.append(row.target);
    return targets;
}

bool AppModel::hasSelection() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const TargetRow& row) { return row.enabled; });
}

bool AppModel::selectedAreAllUndeclared() const
{
    // all_of also holds when no row is ticked, hence the hasSelection check in front.
    return hasSelection() && std::all_of(m_rows.cbegin(), m_rows.cend(), [](const TargetRow& row) {
               return !row.enabled || row.isUndeclared;
           });
}

void AppModel::setEnabled(bool enabled, const Target& target)
{
    const auto sameTarget = [&](const TargetRow& row) { return row.target == target; };
    // Const iterators keep the search from detaching the shared list; only the write below may
    // copy it.
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(), sameTarget);
    if (found == m_rows.cend())
        return;
    // A tick moves no row in or out of the filter, so both lists are changed where they stand instead of being
    // copied and filtered again: a paint or a Ctrl-click across a long list ticks row after row. Rows of one
    // target pass the filter alike, so the first visible one is the first row's.
    m_rows[found - m_rows.cbegin()].enabled = enabled;
    Q_EMIT rowsChanged();
    const auto visible = std::find_if(m_visibleRows.begin(), m_visibleRows.end(), sameTarget);
    if (visible != m_visibleRows.end())
        visible->enabled = enabled;
    Q_EMIT visibleRowsChanged();
}

// Changes only rows that are visible and resolve; hidden rows keep the tick they have. The final
// refilter carries the new ticks into m_visibleRows.
void AppModel::setAllEnabled(bool enabled)
{
    QSet<Target> visible;
    for (const TargetRow& row : std::as_const(m_visibleRows))
        visible.insert(row.target);
    QList<TargetRow> rows = m_rows;
    for (TargetRow& row : rows)
        if (row.resolved && visible.contains(row.target))
            row.enabled = enabled;
    setRows(rows);
    refilter();
}

void AppModel::removeSelected()
{
    std::optional<FileGroup> selected = selectedGroup();
    if (!selected || selected->isCatchAll())
        return;
    const QList<Target> removing = UTIResolver::withCompanions(selectedTargets());
    if (removing.isEmpty())
        return;
    const QSet<Target> gone(removing.cbegin(), removing.cend());
    // selected is a copy, so the shortened list reaches the model only through update.
    selected->targets.removeIf([&](const Target& target) { return gone.contains(target); });
    update(*selected);
}
