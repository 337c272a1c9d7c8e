/*
 * Serves a stored copy of the releases to Qt item views, row for row in list order, and under
 * named roles for views that bind by name.
 */
#include "ReleaseNotesModel.h"

#include "ReleaseRow.h"

ReleaseNotesModel::ReleaseNotesModel(const QList<Changelog::Release>& releases, QObject* parent)
    : QAbstractListModel(parent)
    , m_releases(releases)
{}

void ReleaseNotesModel::setReleases(const QList<Changelog::Release>& releases)
{
    beginResetModel();
    m_releases = releases;
    endResetModel();
}

int ReleaseNotesModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so only the invisible root has a count.
    return parent.isValid() ? 0 : static_cast<int>(m_releases.size());
}

QVariant ReleaseNotesModel::data(const QModelIndex& index, int role) const
{
    // Rejects invalid, foreign, nested and out-of-range indexes, so at() below is never given a
    // row outside the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Changelog::Release& release = m_releases.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case VersionRole:
        return release.version;
    case MonthRole:
        return ReleaseRow::month(release.date);
    case ChangeCountRole:
        return static_cast<int>(release.changes.size());
    default:
        return {};
    }
}

QHash<int, QByteArray> ReleaseNotesModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(VersionRole, "version");
    names.insert(MonthRole, "month");
    names.insert(ChangeCountRole, "changeCount");
    return names;
}
