/*
 * Presents a list of apps and their path rules, keyed by bundle identifier, as editable rows.
 * Structural changes run between matching begin and end calls, so that attached views can keep
 * selections and open editors in step. Edits from a view arrive in setData and end in setPath,
 * which signals only when the stored rule differs. Position labels are computed from the row
 * number, so removals and swaps also announce the rows whose label changed.
 */
#include "ChooserAppsModel.h"

#include "PlainText.h"

#include <QSet>

#include <algorithm>

ChooserAppsModel::ChooserAppsModel(const Chooser& chooser, QObject* parent)
    : QAbstractListModel(parent)
    , m_chooser(chooser)
{}

QString ChooserAppsModel::positionLabel(int row)
{
    // Rows count from 0 and labels from 1: row 0 is "Ctrl+1".
    return QStringLiteral("Ctrl+%1").arg(row + 1);
}

std::optional<int> ChooserAppsModel::row(const std::optional<QString>& bundleID) const
{
    if (!bundleID)
        return std::nullopt;
    for (qsizetype i = 0; i < m_chooser.apps.size(); ++i)
        if (m_chooser.apps.at(i).bundleID == *bundleID)
            return int(i);
    return std::nullopt;
}

bool ChooserAppsModel::append(const Runner& app)
{
    if (row(app.bundleID))
        return false;
    const int at = int(m_chooser.apps.size());
    beginInsertRows({}, at, at);
    m_chooser.apps.append(app);
    endInsertRows();
    return true;
}

void ChooserAppsModel::remove(const QString& bundleID)
{
    // Entries of one app can only be several in a rule written outside Quorvalen; each row goes on its own.
    for (std::optional<int> at = row(bundleID); at; at = row(bundleID)) {
        beginRemoveRows({}, *at, *at);
        m_chooser.apps.removeAt(*at);
        endRemoveRows();
        // The rows after the gap move up and get new labels. Removing row 1 of four announces rows
        // 1 to 2; removing row 3 gives the range 3 to 2, which positionsChanged ignores.
        positionsChanged(*at, int(m_chooser.apps.size()) - 1);
    }
    // Entries of one app share a single rule, so it goes once, after the loop.
    m_chooser.paths.remove(bundleID);
}

void ChooserAppsModel::swap(int row, int offset)
{
    const int other = row + offset;
    const int count = int(m_chooser.apps.size());
    if (offset == 0 || row < 0 || row >= count || other < 0 || other >= count)
        return;
    const int first = std::min(row, other);
    const int second = std::max(row, other);
    // The later row moves in front of the earlier one; rows between (for a longer swap) keep their places
    // once the earlier one has moved to where the later one was.
    beginMoveRows({}, second, second, {}, first);
    // With A B C D, first 0 and second 3, this gives D A B C; the move below then takes A from row
    // 1 to row 3, giving D B C A. Neighbours are done after this one move.
    m_chooser.apps.move(second, first);
    endMoveRows();
    if (second - first > 1) {
        // beginMoveRows names the row to insert before, counted before the move, hence second + 1;
        // QList::move takes the final index, second.
        beginMoveRows({}, first + 1, first + 1, {}, second + 1);
        m_chooser.apps.move(first + 1, second);
        endMoveRows();
    }
    positionsChanged(first, second);
}

void ChooserAppsModel::replaceApps(const QList<Runner>& apps)
{
    beginResetModel();
    m_chooser.apps = apps;
    QSet<QString> listed;
    for (const Runner& app : apps)
        listed.insert(app.bundleID);
    m_chooser.paths.removeIf([&](const auto& rule) { return !listed.contains(rule.key()); });
    endResetModel();
}

QString ChooserAppsModel::path(const QString& bundleID) const
{
    return m_chooser.paths.value(bundleID);
}

void ChooserAppsModel::setPath(const QString& bundleID, const QString& text)
{
    const QString before = path(bundleID);
    if (text.trimmed().isEmpty())
        m_chooser.paths.remove(bundleID);
    else
        m_chooser.paths.insert(bundleID, text);
    // Compares what is stored, not what was typed: spaces typed where no rule exists change
    // nothing and send no signal.
    if (path(bundleID) == before)
        return;
    for (qsizetype i = 0; i < m_chooser.apps.size(); ++i)
        if (m_chooser.apps.at(i).bundleID == bundleID)
            Q_EMIT dataChanged(index(int(i)), index(int(i)), {PathRole});
}

int ChooserAppsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_chooser.apps.size());
}

QVariant ChooserAppsModel::data(const QModelIndex& index, int role) const
{
    // Rejects an index that is out of range or from another model, so the row can be used with
    // at() below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Runner& app = m_chooser.apps.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return app.name;
    case Qt::ToolTipRole:
        return PlainText::toolTip(app.path);
    case BundleIDRole:
        return app.bundleID;
    case PathRole:
    case Qt::EditRole:
        return path(app.bundleID);
    case PositionRole:
        return positionLabel(index.row());
    default:
        return {};
    }
}

bool ChooserAppsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        (role != PathRole && role != Qt::EditRole))
        return false;
    setPath(m_chooser.apps.at(index.row()).bundleID, value.toString());
    // True means the edit was accepted, even if the rule stayed the same.
    return true;
}

Qt::ItemFlags ChooserAppsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> ChooserAppsModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(BundleIDRole, "bundleID");
    names.insert(PathRole, "path");
    names.insert(PositionRole, "position");
    return names;
}

void ChooserAppsModel::positionsChanged(int first, int last)
{
    if (first > last || first < 0)
        return;
    Q_EMIT dataChanged(index(first), index(last), {PositionRole});
}
