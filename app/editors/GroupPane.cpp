#include "GroupPane.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "GroupIcon.h"
#include "UTIResolver.h"

#include <QSet>

#include <algorithm>

namespace {

// The search as the area under an empty list reads it: spaces and tabs around it do not count.
QString trimmedFilter(const QString& filter)
{
    qsizetype first = 0;
    qsizetype last = filter.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(filter.at(first)))
        ++first;
    while (last > first && blank(filter.at(last - 1)))
        --last;
    return filter.mid(first, last - first);
}

QList<Target> targetsOf(const GroupPane::Item& item)
{
    QList<Target> targets;
    targets.reserve(item.rows.size());
    for (const TargetRow& row : item.rows)
        targets.append(row.target);
    return targets;
}

constexpr qsizetype elsewhereLinks = 8;
constexpr qint64 elsewhereNames = 4;

} // namespace

GroupPane::GroupPane(AppModel& model, const std::optional<FileGroup>& group, const std::optional<AppRef>& app)
    : m_model(&model)
    , m_group(group)
    , m_app(app)
{}

std::optional<FileGroup> GroupPane::group() const
{
    if (!m_group)
        return std::nullopt;
    return m_model->group(m_group->id).value_or(*m_group);
}

bool GroupPane::isCatchAll() const
{
    return m_group && m_group->isCatchAll();
}

// ---- Header.

std::optional<QString> GroupPane::symbol() const
{
    if (m_app)
        return std::nullopt;
    if (const std::optional<FileGroup> shown = group())
        return GroupIcon::symbol(*shown);
    return QStringLiteral("square.grid.3x3");
}

std::optional<Appearance::NamedColor> GroupPane::tint() const
{
    if (m_app)
        return std::nullopt;
    if (const std::optional<FileGroup> shown = group())
        return GroupIcon::color(shown->name);
    return std::nullopt;
}

QString GroupPane::title() const
{
    if (m_app)
        return m_app->name;
    if (const std::optional<FileGroup> shown = group())
        return shown->name;
    return AppCopy::Category::allTypes();
}

QString GroupPane::subtitle() const
{
    const QList<TargetRow>& rows = m_model->rows();
    const qint64 selected =
        std::count_if(rows.cbegin(), rows.cend(), [](const TargetRow& row) { return row.enabled; });
    const Target::Kind kind = m_group ? m_group->kind : Target::Kind::FileExtension;
    const QString counts =
        AppCopy::Category::counts(m_model->visibleRows().size(), rows.size(), selected, kind);
    return isCatchAll() ? AppCopy::Category::catchAllCounts(counts) : counts;
}

QList<ScopeOption> GroupPane::scopeOptions() const
{
    const QList<TargetRow>& rows = m_model->rows();
    const RowScope scope = m_model->rowScope();
    QList<ScopeOption> options{{RowScope::All, AppCopy::Sections::scopeAll()}};
    if (scope == RowScope::Changed || std::any_of(rows.cbegin(), rows.cend(), [](const TargetRow& row) {
            return row.recordedDefault.has_value();
        }))
        options.append({RowScope::Changed, AppCopy::Sections::scopeChanged()});
    if (scope == RowScope::Asking ||
        std::any_of(rows.cbegin(), rows.cend(), [](const TargetRow& row) { return row.asks(); }))
        options.append({RowScope::Asking, AppCopy::Sections::scopeAsking()});
    return options;
}

QString GroupPane::emptyText() const
{
    if (!m_group)
        return AppCopy::Category::emptyAllTypes();
    if (m_group->isCatchAll())
        return AppCopy::Category::emptyCatchAll();
    if (m_group->kind == Target::Kind::UrlScheme)
        return AppCopy::Category::emptySchemes();
    return AppCopy::Category::empty();
}

GroupPane::Elsewhere GroupPane::elsewhere() const
{
    const QString filter = trimmedFilter(m_model->extensionFilter());
    if (filter.isEmpty())
        return Elsewhere{emptyText(), {}, std::nullopt};
    const QList<GroupMatch> matches = m_model->matchesInOtherGroups();
    if (matches.isEmpty())
        return Elsewhere{AppCopy::Category::nothingMatches(filter), {}, std::nullopt};

    Elsewhere area{AppCopy::Category::nothingMatchesHere(filter), {}, std::nullopt};
    for (const GroupMatch& match : matches.first(std::min(matches.size(), elsewhereLinks))) {
        QStringList names;
        for (const Target& target : match.targets)
            names.append(target.display());
        const QString where =
            match.group.id == FileGroup::catchAllID ? AppCopy::Category::allTypes() : match.group.name;
        area.links.append({AppCopy::Category::foundElsewhere(names, where, elsewhereNames), match.group});
    }
    if (matches.size() > elsewhereLinks)
        area.more = AppCopy::Category::moreGroups(matches.size() - elsewhereLinks);
    return area;
}

void GroupPane::openMatch(const FileGroup& group) const
{
    // Selecting clears the search; the text as typed is put back afterwards.
    const QString filter = m_model->extensionFilter();
    m_model->select(group.id == FileGroup::catchAllID ? SidebarSelection::allTypes()
                                                      : SidebarSelection::group(group.id));
    m_model->setExtensionFilter(filter);
}

// ---- The list.

GroupPane::Sections GroupPane::sections() const
{
    if (m_app)
        return Sectioning::byCategory(m_model->visibleRows(), AppModel::byName(m_model->groups()));
    return Sectioning::sections(m_model->visibleRows());
}

bool GroupPane::canToggle(const Item& item)
{
    const TargetRow& first = item.rows.first();
    return first.resolved && !first.resolved->isBrowserOwned();
}

bool GroupPane::isEnabled(const Item& item)
{
    return std::all_of(item.rows.cbegin(), item.rows.cend(),
                       [](const TargetRow& row) { return row.enabled; });
}

void GroupPane::setEnabled(const Item& item, bool enabled) const
{
    for (const Target& target : targetsOf(item))
        m_model->setEnabled(enabled, target);
}

void GroupPane::setSection(const QList<Item>& items, bool enabled) const
{
    for (const Item& item : items)
        setEnabled(item, enabled);
}

QList<GroupPane::Item> GroupPane::toggleable(const QList<Item>& items)
{
    QList<Item> kept;
    for (const Item& item : items)
        if (canToggle(item))
            kept.append(item);
    return kept;
}

bool GroupPane::isAllSelected(const QList<Item>& items)
{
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

bool GroupPane::showsTicks() const
{
    return m_model->isSelecting() || m_model->hasSelection();
}

TypeListRow GroupPane::displayRow(const Item& item) const
{
    QList<TypeListRow> rows;
    rows.reserve(item.rows.size());
    for (const TargetRow& row : item.rows)
        rows.append(TypeListRow(row, m_model->result(row.target), m_model->isRouterMode()));
    return TypeListRow::merging(rows);
}

RowPicker GroupPane::picker(const Item& item, const TypeListRow& shown) const
{
    AppModel* model = m_model;
    const Target first = item.rows.first().target;
    RowPicker picker;
    picker.onSelect = [model, first](const AppRef& app) { model->setHandler(app, first); };
    if (!first.isScheme()) {
        picker.onChoose = [model, first] {
            if (const std::optional<AppRef> app = model->chooseApp())
                model->setHandler(*app, first);
        };
        picker.onClear = [model, first] { model->clearHandler(first); };
        picker.onAskEveryTime = [model, first] { model->beginChooser(first, std::nullopt); };
    }
    if (const std::optional<QString> name = shown.defaultAppName)
        picker.restoreDefault =
            RestoreDefault{name, [model, first] { model->restoreRecordedDefault(first); }};
    return picker;
}

TypeActionItems GroupPane::menu(const Item& item) const
{
    AppModel* model = m_model;
    const QList<Target> targets = targetsOf(item);
    const TargetRow& first = item.rows.first();
    TypeActionItems menu;
    menu.profiles = model->profilesByName();
    menu.onAddToProfile = [model, targets](const Profile& profile) { model->addTargets(targets, profile); };
    menu.onNewProfile = [model, targets] {
        if (targets.isEmpty() && !model->hasSelection())
            return;
        model->setPendingProfileTargets(targets);
        model->setNewProfileName(QString());
    };
    menu.moveDestinations = first.moveDestinations;
    if (!menu.moveDestinations.isEmpty())
        menu.onMove = [model, targets](const FileGroup& destination) {
            for (const Target& target : targets)
                model->move(UTIResolver::withCompanions(QList<Target>{target}), {target}, destination);
        };
    if (m_group && !m_group->isCatchAll()) {
        menu.removeTitle =
            first.isUndeclared ? AppCopy::Actions::delete_() : AppCopy::Actions::removeFromCategory();
        menu.onRemove = [model, targets] {
            for (const Target& target : targets)
                model->removeTarget(target);
        };
    }
    if (!first.target.isScheme()) {
        const Target target = first.target;
        menu.onAskEveryTime = [model, target] { model->beginChooser(target, std::nullopt); };
    }
    return menu;
}

QList<Target> GroupPane::dragTargets(const Item& item) const
{
    const QList<Target> ticked = m_model->selectedTargets();
    const QSet<Target> isTicked(ticked.cbegin(), ticked.cend());
    QList<Target> carried;
    QSet<Target> seen;
    const auto add = [&](const Target& target) {
        if (!seen.contains(target)) {
            seen.insert(target);
            carried.append(target);
        }
    };
    for (const Target& target : targetsOf(item)) {
        if (isTicked.contains(target))
            for (const Target& each : ticked)
                add(each);
        else
            add(target);
    }
    return carried;
}

void GroupPane::openWebLinks() const
{
    m_model->showPreferences(PreferencesTab::WebLinks);
}

// ---- Bottom overlay and the selection bar.

bool GroupPane::showsSelectionBar() const
{
    return m_model->isSelecting() || m_model->hasSelection();
}

bool GroupPane::showsProgress() const
{
    return !showsSelectionBar() && m_model->isApplying();
}

int GroupPane::selectedCount() const
{
    return int(m_model->selectedTargets().size());
}

bool GroupPane::canSelectAll() const
{
    const QList<TargetRow>& visible = m_model->visibleRows();
    return std::any_of(visible.cbegin(), visible.cend(), [](const TargetRow& row) {
        return !row.enabled && row.resolved && !row.resolved->isBrowserOwned();
    });
}

void GroupPane::selectAll() const
{
    m_model->setAllEnabled(true);
}

void GroupPane::selectNone() const
{
    m_model->setAllEnabled(false);
}

void GroupPane::done() const
{
    m_model->setAllEnabled(false);
    m_model->setIsSelecting(false);
}

RunnerPicker::Options GroupPane::barPicker() const
{
    AppModel* model = m_model;
    RunnerPicker::Options options;
    options.choices = model->runnerChoices();
    options.selected = model->selectedRunner();
    options.onSelect = [model](const AppRef& app) {
        model->setChosenRunner(app);
        model->reloadRunnerChoices();
        model->applySelectedTypes();
    };
    options.onChoose = [model] { model->chooseRunnerForSelectedTypes(); };
    if (model->hasSelectedRecordedDefault())
        options.restoreDefault = RestoreDefault{model->selectedRecordedDefaultName(),
                                                [model] { model->restoreRecordedDefaultForSelectedTypes(); }};
    return options;
}

TypeActionItems GroupPane::barMenu() const
{
    AppModel* model = m_model;
    TypeActionItems menu;
    menu.profiles = model->profilesByName();
    menu.onAddToProfile = [model](const Profile& profile) {
        model->addTargets(model->selectedTargets(), profile);
    };
    menu.onNewProfile = [model] {
        if (!model->hasSelection())
            return;
        model->setPendingProfileTargets(std::nullopt);
        model->setNewProfileName(QString());
    };
    menu.moveDestinations = model->bulkMoveDestinations();
    if (!menu.moveDestinations.isEmpty())
        menu.onMove = [model](const FileGroup& destination) {
            const QList<Target> ticked = model->selectedTargets();
            model->move(UTIResolver::withCompanions(ticked), ticked, destination);
        };
    if (m_group && !m_group->isCatchAll()) {
        menu.removeTitle = model->selectedAreAllUndeclared() ? AppCopy::Actions::delete_()
                                                             : AppCopy::Actions::removeFromCategory();
        menu.onRemove = [model] { model->removeSelected(); };
    }
    menu.appGroups = byName(model->appGroups());
    if (!menu.appGroups.isEmpty())
        menu.onAskWithGroup = [model](const AppGroup& group) { model->askEveryTime(group); };
    return menu;
}
