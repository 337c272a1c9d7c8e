/*
 * Three list models that each keep their own copy of the profiles, the recent changes or the apps
 * in use, and answer from that copy. When the application model reports new content, the copy is
 * replaced inside a model reset, on which HomeSection remakes its tiles. When just the applying
 * state changes, the profile and change models announce the CanAct role alone, and HomeSection
 * then keeps its tiles and switches their buttons. The application model is held by reference, so
 * it must live as long as these models are asked for data.
 */
#include "HomeTileModels.h"

#include "AppCopy.h"
#include "AppIconCache.h"
#include "AppModel.h"
#include "DashboardView.h"
#include "HomeSection.h"

namespace {

// Tells that every line's button state may have changed.
void allLinesChanged(QAbstractListModel& lines, int count)
{
    // With no lines, count - 1 would be -1 and the range would consist of invalid indexes.
    if (count > 0)
        Q_EMIT lines.dataChanged(lines.index(0), lines.index(count - 1), {HomeTileRole::CanAct});
}

} // namespace

// ---- Profiles.

ProfileTilesModel::ProfileTilesModel(AppModel& model, QObject* parent)
    : QAbstractListModel(parent)
    , m_model(model)
    , m_profiles(model.profilesByName())
{
    connect(&model, &AppModel::profilesChanged, this, [this] {
        // The copy is swapped between the two reset calls, so rowCount() and data() never disagree
        // with what the listeners have been told.
        beginResetModel();
        m_profiles = m_model.profilesByName();
        endResetModel();
    });
    connect(&model, &AppModel::isApplyingChanged, this,
            [this] { allLinesChanged(*this, int(m_profiles.size())); });
}

int ProfileTilesModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has rows only under the invalid root index; an item has no children.
    return parent.isValid() ? 0 : int(m_profiles.size());
}

QVariant ProfileTilesModel::data(const QModelIndex& index, int role) const
{
    // Turns away invalid, foreign, nested and out-of-range indexes; the at() below relies on it.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Profile& profile = m_profiles.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return profile.name;
    case HomeTileRole::Detail:
        return AppCopy::Sidebar::entryCount(profile.entries.size());
    case HomeTileRole::Id:
        return profile.id;
    case HomeTileRole::HasAction:
        return true;
    case HomeTileRole::CanAct:
        // The applying state is read from the application model at each call rather than copied,
        // so a change of it needs no reset.
        return !m_model.isApplying() && !profile.entries.isEmpty();
    default:
        return {};
    }
}

std::optional<Profile> ProfileTilesModel::profile(int row) const
{
    // Any row may be asked for. The result is a copy, which stays usable after the list has been
    // reset.
    if (row < 0 || row >= m_profiles.size())
        return std::nullopt;
    return m_profiles.at(row);
}

// ---- Recent changes.

ChangeTilesModel::ChangeTilesModel(AppModel& model, Clock now, QObject* parent)
    : QAbstractListModel(parent)
    , m_model(model)
    , m_now(std::move(now))
    , m_changes(model.recentChanges())
{
    connect(&model, &AppModel::recentChangesChanged, this, [this] {
        beginResetModel();
        m_changes = m_model.recentChanges();
        endResetModel();
    });
    connect(&model, &AppModel::isApplyingChanged, this,
            [this] { allLinesChanged(*this, int(m_changes.size())); });
}

void ChangeTilesModel::setClock(Clock now)
{
    m_now = std::move(now);
    // The detail texts are worked out from the clock, so a new clock outdates all of them. The
    // role sent is not CanAct, so HomeSection rebuilds its tiles.
    if (!m_changes.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_changes.size()) - 1), {HomeTileRole::Detail});
}

int ChangeTilesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_changes.size());
}

QVariant ChangeTilesModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HandlerSnapshot& change = m_changes.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return change.label;
    case HomeTileRole::Detail:
        // The clock is asked at each call, so the text fits the moment of asking, not the moment
        // the list was loaded.
        return DashboardView::detail(change, m_now());
    case HomeTileRole::Id:
        return change.id;
    case HomeTileRole::HasAction:
        // Undo reverts the newest change, which only the first tile shows.
        return index.row() == 0;
    // With three changes and none being applied, row 0 answers true and rows 1 and 2 answer false.
    case HomeTileRole::CanAct:
        return index.row() == 0 && !m_model.isApplying();
    default:
        return {};
    }
}

// ---- Apps in use.

AppTilesModel::AppTilesModel(AppModel& model, QObject* parent)
    : QAbstractListModel(parent)
    , m_model(model)
{
    // mid() copes with short lists: 4 apps in use give 4 lines, 14 give the first 10.
    m_apps = model.appsInUse().mid(0, limit);
    // What the apps in use are made of: the picture, the known targets and the categories.
    connect(&model, &AppModel::cacheChanged, this, &AppTilesModel::reload);
    connect(&model, &AppModel::allTargetsChanged, this, &AppTilesModel::reload);
    connect(&model, &AppModel::allSchemesChanged, this, &AppTilesModel::reload);
    connect(&model, &AppModel::groupsChanged, this, &AppTilesModel::reload);
}

void AppTilesModel::reload()
{
    QList<AppUse> apps = m_model.appsInUse().mid(0, limit);
    // This form of std::equal compares the lengths too, so an app added or dropped at the end
    // counts as a difference.
    const auto same = [](const QList<AppUse>& a, const QList<AppUse>& b) {
        return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const AppUse& x, const AppUse& y) {
            return x.app == y.app && x.count == y.count && x.categories == y.categories &&
                   x.opensLinks == y.opensLinks;
        });
    };
    // A reset makes HomeSection replace its tiles, so it is sent only when one of the compared
    // fields differs.
    if (same(apps, m_apps))
        return;
    beginResetModel();
    m_apps = std::move(apps);
    endResetModel();
}

int AppTilesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_apps.size());
}

QVariant AppTilesModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AppUse& use = m_apps.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return use.app.name;
    case Qt::DecorationRole:
        return AppIconCache::image(use.app, 36);
    case HomeTileRole::Detail:
        return AppCopy::Home::appDetail(use.categories, use.opensLinks);
    case HomeTileRole::Id:
        return use.app.bundleID;
    case HomeTileRole::HasAction:
    case HomeTileRole::CanAct:
        return false;
    default:
        return {};
    }
}

std::optional<AppUse> AppTilesModel::app(int row) const
{
    if (row < 0 || row >= m_apps.size())
        return std::nullopt;
    return m_apps.at(row);
}
