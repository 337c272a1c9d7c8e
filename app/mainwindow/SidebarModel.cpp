/*
 * Turns the application model's profiles, categories or apps in use into a two-level tree for an
 * item view. rebuild() copies the data into m_sections, and line() resolves an index against that
 * copy; data(), flags(), the drop checks and the typed getters go through line(). Signals from the
 * application model replace the copy inside a model reset, so indexes and line pointers taken
 * earlier must not be used afterwards. Drops travel the other way, through dropMimeData() into
 * AppModel::addTargets().
 */
#include "SidebarModel.h"

#include "AppCopy.h"
#include "AppIconCache.h"
#include "AppModel.h"
#include "Appearance.h"
#include "ExtensionDrag.h"
#include "GroupIcon.h"
#include "PlainText.h"
#include "StandardOrder.h"
#include "SymbolIcons.h"

#include <QApplication>
#include <QIcon>
#include <QMimeData>

#include <algorithm>

namespace {

// Top-level lines have no parent; a line below a heading keeps its section's position + 1 as its id.
constexpr quintptr topLevel = 0;

// The text form of a selection, for the selection role.
QString selectionText(const SidebarSelection& selection)
{
    switch (selection.kind()) {
    case SidebarSelection::Kind::Profile:
        return QStringLiteral("profile:") + selection.payload();
    case SidebarSelection::Kind::Group:
        return QStringLiteral("group:") + selection.payload();
    case SidebarSelection::Kind::App:
        return QStringLiteral("app:") + selection.payload();
    case SidebarSelection::Kind::AllTypes:
        return QStringLiteral("allTypes");
    case SidebarSelection::Kind::Dashboard:
        return QStringLiteral("dashboard");
    }
    return {};
}

} // namespace

SidebarModel::SidebarModel(AppModel& model, QObject* parent)
    : QAbstractItemModel(parent)
    , m_model(model)
{
    // No view can hold an index yet, so the first build needs no reset around it.
    rebuild();
    const auto rebuildLines = [this] {
        // Views drop their indexes, selection and expanded rows on a reset, so whoever shows the
        // lines has to expand and select again after modelReset.
        beginResetModel();
        rebuild();
        endResetModel();
    };
    // Everything the lines are made of: the profiles, the categories, the apps in use and the mode.
    connect(&model, &AppModel::profilesChanged, this, rebuildLines);
    connect(&model, &AppModel::groupsChanged, this, rebuildLines);
    // The apps in use follow the handler picture; only apps mode shows them.
    const auto rebuildApps = [this, rebuildLines] {
        // In types mode the lines do not depend on these signals. Nothing goes stale by skipping
        // them: a switch to apps mode rebuilds and asks for the apps then.
        if (m_model.sidebarMode() == SidebarMode::Apps)
            rebuildLines();
    };
    connect(&model, &AppModel::cacheChanged, this, rebuildApps);
    connect(&model, &AppModel::allTargetsChanged, this, rebuildApps);
    connect(&model, &AppModel::allSchemesChanged, this, rebuildApps);
    connect(&model, &AppModel::sidebarModeChanged, this, rebuildLines);
}

QList<AppUse> SidebarModel::appsByName(QList<AppUse> apps)
{
    // Sorts the by-value copy, so the caller's list keeps its order. A stable sort leaves apps
    // whose names compare equal in the order they came.
    std::stable_sort(apps.begin(), apps.end(), [](const AppUse& a, const AppUse& b) {
        return StandardOrder::less(a.app.name, b.app.name);
    });
    return apps;
}

void SidebarModel::rebuild()
{
    // Section positions are home 0 and profiles 1, then apps 2 in apps mode, or categories 2 and
    // links 3 in types mode. Child lines encode the position in their id. Once views are attached,
    // the caller has to put the reset around this.
    m_sections.clear();
    m_sections.append(Section{
        Line{LineKind::Home, AppCopy::Sidebar::home(), SidebarSelection::dashboard(), {}, {}, {}}, {}});

    Section profiles{Line{LineKind::Heading, AppCopy::Sidebar::profiles(), {}, {}, {}, {}}, {}};
    for (const Profile& profile : m_model.profilesByName())
        profiles.lines.append(
            Line{LineKind::Profile, profile.name, SidebarSelection::profile(profile.id), profile, {}, {}});
    // Stands in as the single child of the heading. It carries neither selection nor profile, so
    // it offers no menu and takes no drop.
    if (m_model.profiles().isEmpty())
        profiles.lines.append(Line{LineKind::NoProfiles, AppCopy::Sidebar::noProfiles(), {}, {}, {}, {}});
    m_sections.append(profiles);

    const auto categoryLines = [](const QList<FileGroup>& groups) {
        QList<Line> lines;
        for (const FileGroup& group : groups)
            lines.append(
                Line{LineKind::Category, group.name, SidebarSelection::group(group.id), {}, group, {}});
        return lines;
    };
    if (m_model.sidebarMode() == SidebarMode::Apps) {
        Section apps{Line{LineKind::Heading, AppCopy::Sidebar::apps(), {}, {}, {}, {}}, {}};
        for (const AppUse& use : appsByName(m_model.appsInUse()))
            apps.lines.append(
                Line{LineKind::App, use.app.name, SidebarSelection::app(use.app.bundleID), {}, {}, use});
        m_sections.append(apps);
    } else {
        Section categories{Line{LineKind::Heading, AppCopy::Sidebar::categories(), {}, {}, {}, {}}, {}};
        categories.lines.append(
            Line{LineKind::AllTypes, AppCopy::Sidebar::allTypes(), SidebarSelection::allTypes(), {}, {}, {}});
        categories.lines.append(categoryLines(m_model.fileGroupsByName()));
        m_sections.append(categories);
        m_sections.append(Section{Line{LineKind::Heading, AppCopy::Sidebar::links(), {}, {}, {}, {}},
                                  categoryLines(m_model.schemeGroupsByName())});
    }
    // A drop highlight on a profile that is gone would never be cleared by a leave.
    if (m_dropTarget && !std::any_of(m_model.profiles().cbegin(), m_model.profiles().cend(),
                                     [&](const Profile& p) { return p.id == *m_dropTarget; }))
        m_dropTarget.reset();
}

const SidebarModel::Line* SidebarModel::line(const QModelIndex& index) const
{
    // An invalid or foreign index, or a row past the end, gives null, so callers test the pointer
    // and not the index. The pointer goes into m_sections and dies with the next rebuild().
    if (!index.isValid() || index.model() != this)
        return nullptr;
    if (index.internalId() == topLevel)
        return index.row() < m_sections.size() ? &m_sections.at(index.row()).head : nullptr;
    // Undoes the + 1 of the id: in types mode, id 3 with row 1 is m_sections[2].lines[1], the
    // first category, since "all types" takes row 0.
    const qsizetype section = qsizetype(index.internalId()) - 1;
    if (section >= m_sections.size() || index.row() >= m_sections.at(section).lines.size())
        return nullptr;
    return &m_sections.at(section).lines.at(index.row());
}

QModelIndex SidebarModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_sections.size() ? createIndex(row, 0, topLevel) : QModelIndex();
    // A parent that is itself a child line has nothing below it, which ends the tree at two
    // levels.
    if (parent.internalId() != topLevel || parent.row() >= m_sections.size())
        return {};
    if (row >= m_sections.at(parent.row()).lines.size())
        return {};
    // The + 1 keeps a child's id from being 0, the mark of a top-level line: a profile line, in
    // section 1, gets id 2.
    return createIndex(row, 0, quintptr(parent.row()) + 1);
}

QModelIndex SidebarModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == topLevel)
        return {};
    // The parent's row is the section position: id 2 leads back to the heading in row 1.
    return createIndex(int(child.internalId() - 1), 0, topLevel);
}

int SidebarModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_sections.size());
    if (parent.column() != 0 || parent.internalId() != topLevel || parent.row() >= m_sections.size())
        return 0;
    return int(m_sections.at(parent.row()).lines.size());
}

int SidebarModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant SidebarModel::decoration(const Line& line) const
{
    const QPalette palette = QApplication::palette();
    // The cases below dereference group and app without a test. They rely on rebuild() filling
    // group for Category lines and app for App lines.
    switch (line.kind) {
    case LineKind::Home:
        return SymbolIcons::icon(QStringLiteral("house"));
    case LineKind::Profile:
        return SymbolIcons::icon(QStringLiteral("square.stack"));
    case LineKind::AllTypes:
        return SymbolIcons::icon(QStringLiteral("square.grid.3x3"));
    case LineKind::Category:
        // The category's own tint, which the accent colour does not replace.
        return SymbolIcons::icon(GroupIcon::symbol(*line.group), GroupIcon::tint(line.group->name, palette));
    case LineKind::App:
        return QIcon(AppIconCache::image(line.app->app, 16));
    case LineKind::Heading:
    case LineKind::NoProfiles:
        break;
    }
    return {};
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const
{
    const Line* shown = line(index);
    if (!shown)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shown->title;
    case Qt::ToolTipRole:
        // Names are data: a tooltip shows them as typed.
        return shown->kind == LineKind::Heading ? QVariant() : QVariant(PlainText::toolTip(shown->title));
    case Qt::DecorationRole:
        return decoration(*shown);
    case Qt::FontRole:
        if (shown->kind == LineKind::Heading)
            return Appearance::font(Appearance::TextStyle::Subheadline, QFont::DemiBold);
        if (shown->kind == LineKind::NoProfiles)
            return Appearance::font(Appearance::TextStyle::Subheadline);
        return {};
    case Qt::ForegroundRole:
        if (shown->kind == LineKind::Heading || shown->kind == LineKind::NoProfiles)
            return Appearance::foreground(Appearance::Level::Secondary, QApplication::palette());
        return {};
    case LineKindRole:
        return int(shown->kind);
    case SelectionRole:
        return shown->selection ? QVariant(selectionText(*shown->selection)) : QVariant();
    case DropTargetRole:
        // Compares the profile id and not the row, so the highlight stays with its profile when a
        // rebuild moves the line.
        return shown->kind == LineKind::Profile && m_dropTarget && shown->profile->id == *m_dropTarget;
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const
{
    const Line* shown = line(index);
    if (!shown)
        return Qt::NoItemFlags;
    switch (shown->kind) {
    case LineKind::Heading:
    case LineKind::NoProfiles:
        // Not enabled either, so the arrow keys pass over them.
        return Qt::NoItemFlags;
    case LineKind::Profile:
        // ItemNeverHasChildren lets a view skip asking for rows below. Headings must not carry it,
        // since their lines hang below them.
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled | Qt::ItemNeverHasChildren;
    default:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    }
}

QStringList SidebarModel::mimeTypes() const
{
    return {ExtensionDrag::mimeType()};
}

Qt::DropActions SidebarModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

// Qt passes row and column -1 for a drop on an item, with that item as the parent; other values
// mean a place between rows. Empty space gives an invalid parent, for which kind() answers
// Heading, so it is refused too.
bool SidebarModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int column,
                                   const QModelIndex& parent) const
{
    // On the line itself, never between lines.
    if (!data || row != -1 || column != -1 || !data->hasFormat(ExtensionDrag::mimeType()))
        return false;
    return kind(parent) == LineKind::Profile && line(parent);
}

bool SidebarModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                const QModelIndex& parent)
{
    // Tested again because a caller may come here without asking first, as SidebarList::drop()
    // does. Past this point the parent is a profile line, which makes the dereference below valid.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const Decoded<ExtensionDrag> payload = ExtensionDrag::fromMimeData(*data);
    if (!payload)
        return false;
    const std::optional<QList<Target>> targets = ExtensionDrag::droppedTargets({*payload});
    if (!targets)
        return false;
    // Copied first: adding rebuilds the lines.
    const Profile target = *line(parent)->profile;
    m_model.addTargets(*targets, target);
    return true;
}

SidebarModel::LineKind SidebarModel::kind(const QModelIndex& index) const
{
    const Line* shown = line(index);
    // Heading also answers for an index without a line, so callers that look for Profile need no
    // validity check of their own. It does not prove that a line exists.
    return shown ? shown->kind : LineKind::Heading;
}

std::optional<SidebarSelection> SidebarModel::selection(const QModelIndex& index) const
{
    const Line* shown = line(index);
    return shown ? shown->selection : std::nullopt;
}

QModelIndex SidebarModel::indexOf(const SidebarSelection& selection) const
{
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        // Headings hold no selection, and an empty optional never equals a value, so home is the
        // one top-level line that can match.
        if (m_sections.at(s).head.selection == selection)
            return createIndex(int(s), 0, topLevel);
        const QList<Line>& lines = m_sections.at(s).lines;
        for (qsizetype l = 0; l < lines.size(); ++l)
            if (lines.at(l).selection == selection)
                return createIndex(int(l), 0, quintptr(s) + 1);
    }
    return {};
}

std::optional<Profile> SidebarModel::profile(const QModelIndex& index) const
{
    const Line* shown = line(index);
    // Returned as a copy, so it stays usable after a rebuild has replaced the lines.
    return shown ? shown->profile : std::nullopt;
}

std::optional<FileGroup> SidebarModel::category(const QModelIndex& index) const
{
    const Line* shown = line(index);
    return shown ? shown->group : std::nullopt;
}

void SidebarModel::setDropTarget(const std::optional<QString>& profileID)
{
    // Moves of a drag repeat the same id, and stopping here saves a repaint for each.
    if (m_dropTarget == profileID)
        return;
    const std::optional<QString> before = m_dropTarget;
    // Stored before the signals go out, because views read DropTargetRole again in answer to
    // dataChanged.
    m_dropTarget = profileID;
    // Going from A to B signals A's line, which loses the highlight, then B's. An empty id, or one
    // without a line, is passed over.
    for (const std::optional<QString>& id : {before, profileID})
        if (id) {
            const QModelIndex shown = indexOf(SidebarSelection::profile(*id));
            if (shown.isValid())
                Q_EMIT dataChanged(shown, shown, {DropTargetRole});
        }
}
