/*
 * Builds the lines, header counts and menu callbacks of a profile's page from the model's rows,
 * and sends each edit back to the model. A line is a merged item that can stand for several rows,
 * so its edits go out once per target. The selection bar's edits carry no targets and rely on the
 * model to know what is selected. The pane holds only the model pointer and a copy of the profile,
 * and looks the profile up by id before handing it to an edit.
 */
#include "ProfilePane.h"

#include "AppCopy.h"
#include "AppModel.h"

#include <QSet>

#include <algorithm>

namespace {

QList<Target> targetsOf(const ProfilePane::Item& item)
{
    QList<Target> targets;
    targets.reserve(item.rows.size());
    for (const ProfileRow& row : item.rows)
        targets.append(row.target);
    return targets;
}

// An entry that resolved to nothing can still be ticked; a resolved one is held back only when it
// is browser-owned.
bool isToggleable(const ProfileRow& row)
{
    return !row.resolved || !row.resolved->isBrowserOwned();
}

} // namespace

ProfilePane::ProfilePane(AppModel& model, const Profile& profile)
    : m_model(&model)
    , m_profile(profile)
{}

// Matching by id is what lets a renamed profile be found. The result is a copy, so later edits to
// the stored list do not change it.
Profile ProfilePane::profile() const
{
    const QList<Profile>& stored = m_model->profiles();
    const auto found = std::find_if(stored.cbegin(), stored.cend(),
                                    [&](const Profile& each) { return each.id == m_profile.id; });
    return found != stored.cend() ? *found : m_profile;
}

// ---- Header.

QString ProfilePane::subtitle() const
{
    const QList<ProfileRow>& rows = m_model->profileRows();
    // The set counts an app once however many rows use it: runners a, a, b and a row without a
    // runner give 2. Apps are counted over all rows, not just the visible ones.
    QSet<QString> apps;
    for (const ProfileRow& row : rows)
        if (row.runner)
            apps.insert(row.runner->bundleID);
    return AppCopy::Profile::counts(m_model->visibleProfileRows().size(), rows.size(), apps.size(),
                                    m_model->selectedProfileTargets().size());
}

QList<ScopeOption> ProfilePane::scopeOptions() const
{
    // With a kind set and the scope at All, no chips are offered. Under a narrower scope they
    // stay, so that All can be picked again.
    if (m_model->profileKind() && m_model->rowScope() == RowScope::All)
        return {};
    return {{RowScope::All, AppCopy::Sections::scopeAll()},
            {RowScope::Files, AppCopy::Sections::scopeFiles()},
            {RowScope::Links, AppCopy::Sections::scopeLinks()}};
}

bool ProfilePane::showsScopeChips() const
{
    return !isEmpty() && scopeOptions().size() >= 2;
}

// Asks for all rows rather than the visible ones, so a scope that hides them all does not make the
// profile count as empty.
bool ProfilePane::isEmpty() const
{
    return m_model->profileRows().isEmpty();
}

bool ProfilePane::canApply() const
{
    return !m_model->isApplying() && !isEmpty();
}

void ProfilePane::apply() const
{
    // Checked here as well, so a caller that did not ask canApply first cannot start an apply
    // while one is running.
    if (canApply())
        m_model->apply(profile());
}

// ---- The list.

ProfilePane::Sections ProfilePane::sections() const
{
    return Sectioning::sections(m_model->visibleProfileRows());
}

// The first row answers for the whole line, so the item must hold at least one row.
bool ProfilePane::canToggle(const Item& item)
{
    return isToggleable(item.rows.first());
}

// A merged line counts as on only when all its rows are: one row on and one off reads as off.
bool ProfilePane::isEnabled(const Item& item)
{
    return std::all_of(item.rows.cbegin(), item.rows.cend(),
                       [](const ProfileRow& row) { return row.enabled; });
}

void ProfilePane::setEnabled(const Item& item, bool enabled) const
{
    // The targets are copied out before the first change, so the loop does not read the item's
    // rows while the model is being edited.
    for (const Target& target : targetsOf(item))
        m_model->setProfileEnabled(enabled, target);
}

void ProfilePane::setSection(const QList<Item>& items, bool enabled) const
{
    for (const Item& item : items)
        setEnabled(item, enabled);
}

QList<ProfilePane::Item> ProfilePane::toggleable(const QList<Item>& items)
{
    QList<Item> kept;
    for (const Item& item : items)
        if (canToggle(item))
            kept.append(item);
    return kept;
}

bool ProfilePane::isAllSelected(const QList<Item>& items)
{
    // Items that cannot be ticked are skipped rather than counted as off. Two ticked items and one
    // browser-owned item give true, while an empty list, or one with nothing to tick, gives false
    // because this flag is never set.
    bool any = false;
    for (const Item& item : items) {
        if (!canToggle(item))
            continue;
        if (!isEnabled(item))
            return false;
        any = true;
    }
    return any;
}

// Ticks show in select mode and also while a selection exists outside it, so hiding them takes the
// end of both.
bool ProfilePane::showsTicks() const
{
    return m_model->isSelecting() || m_model->hasProfileSelection();
}

TypeListRow ProfilePane::displayRow(const Item& item) const
{
    QList<TypeListRow> rows;
    rows.reserve(item.rows.size());
    for (const ProfileRow& row : item.rows)
        rows.append(TypeListRow(row, m_model->isRouterMode()));
    return TypeListRow::merging(rows);
}

// The callbacks capture the model pointer, the targets and the profile by value, so they do not
// need the pane or the item afterwards, but the model must outlive them. They act on the profile
// as it was when the picker was made. The item must hold at least one row, because the first
// target decides which actions exist.
RowPicker ProfilePane::picker(const Item& item, const TypeListRow& shown) const
{
    AppModel* model = m_model;
    const Profile current = profile();
    const QList<Target> targets = targetsOf(item);
    const Target first = targets.first();
    RowPicker picker;
    picker.onSelect = [model, targets, current](const AppRef& app) {
        for (const Target& target : targets)
            model->setEntryRunner(app, target, current);
    };
    picker.onChoose = [model, targets, current] {
        // The app is asked for once and then set on all the targets; without a choice nothing
        // changes.
        if (const std::optional<AppRef> app = model->chooseApp())
            for (const Target& target : targets)
                model->setEntryRunner(*app, target, current);
    };
    // A scheme gets neither the clear action nor the ask-every-time action. Asking goes by the
    // first target alone, unlike the other actions, which run over all of them.
    if (!first.isScheme()) {
        picker.onClear = [model, targets, current] {
            for (const Target& target : targets)
                model->clearEntryRunner(target, current);
        };
        picker.onAskEveryTime = [model, first, current] { model->beginChooser(first, current); };
    }
    // Restoring is offered only when the merged display row carries a default app's name, which
    // also labels the action.
    if (const std::optional<QString> name = shown.defaultAppName)
        picker.restoreDefault = RestoreDefault{name, [model, targets, current] {
                                                   for (const Target& target : targets)
                                                       model->restoreRecordedDefaultEntry(target, current);
                                               }};
    return picker;
}

TypeActionItems ProfilePane::menu(const Item& item) const
{
    AppModel* model = m_model;
    const Profile shown = profile();
    const QList<Target> targets = targetsOf(item);
    const Target first = targets.first();
    TypeActionItems menu;
    menu.removeTitle = AppCopy::Actions::removeFromProfile();
    menu.onRemove = [model, targets, shown] {
        for (const Target& target : targets)
            model->removeEntry(target, shown);
    };
    if (!first.isScheme())
        menu.onAskEveryTime = [model, first, shown] { model->beginChooser(first, shown); };
    return menu;
}

void ProfilePane::openWebLinks() const
{
    m_model->showPreferences(PreferencesTab::WebLinks);
}

// ---- Bottom overlay and the selection bar.

bool ProfilePane::showsProgress() const
{
    // The selection bar takes precedence: while it shows, a running apply brings up no progress.
    return !showsSelectionBar() && m_model->isApplying();
}

int ProfilePane::selectedCount() const
{
    return int(m_model->selectedProfileTargets().size());
}

bool ProfilePane::canSelectAll() const
{
    // True while at least one visible row is off and may be ticked, so browser-owned rows left off
    // do not keep the action available.
    const QList<ProfileRow>& visible = m_model->visibleProfileRows();
    return std::any_of(visible.cbegin(), visible.cend(),
                       [](const ProfileRow& row) { return !row.enabled && isToggleable(row); });
}

void ProfilePane::selectAll() const
{
    m_model->setAllProfileEnabled(true);
}

void ProfilePane::selectNone() const
{
    m_model->setAllProfileEnabled(false);
}

// Both steps are needed: showsTicks stays true while either a selection or select mode remains.
void ProfilePane::done() const
{
    m_model->setAllProfileEnabled(false);
    m_model->setIsSelecting(false);
}

// Only the profile is fixed when the options are made. The callbacks pass no targets, so the model
// applies them to its own selection at the time they run.
RunnerPicker::Options ProfilePane::barPicker() const
{
    AppModel* model = m_model;
    const Profile shown = profile();
    RunnerPicker::Options options;
    options.choices = model->profileRunnerChoices();
    options.selected = model->selectedProfileRunner();
    options.missingName = model->selectedProfileRunnerName();
    options.onSelect = [model, shown](const AppRef& app) { model->setRunnerForSelectedEntries(app, shown); };
    options.onChoose = [model, shown] {
        if (const std::optional<AppRef> app = model->chooseApp())
            model->setRunnerForSelectedEntries(*app, shown);
    };
    options.onClear = [model, shown] { model->clearRunnerForSelectedEntries(shown); };
    if (model->hasSelectedProfileRecordedDefault())
        options.restoreDefault = RestoreDefault{model->selectedProfileRecordedDefaultName(), [model, shown] {
                                                    model->restoreRecordedDefaultForSelectedEntries(shown);
                                                }};
    return options;
}

void ProfilePane::removeSelected() const
{
    m_model->removeSelectedEntries(profile());
}
