/*
 * Keeps the choices as one fixed list and the rows shown as ascending indices into it, so
 * filtering never copies an application. A new set of choices resets the model; a new query is
 * matched against all choices and the difference is told to views as row removals, then
 * insertions. Both paths end in matchesChanged, after which the list height and empty text can be
 * read afresh.
 */
#include "AppPickerModel.h"

#include "AppCopy.h"
#include "AppIconCache.h"
#include "NameMatch.h"

namespace {

// Spaces of every kind and tabs; line breaks stay.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

AppPickerModel::AppPickerModel(QObject* parent)
    : QAbstractListModel(parent)
{}

void AppPickerModel::setChoices(const QList<AppRef>& choices)
{
    // A full reset, since the old indices mean nothing in the new list; the query stays and
    // filters the new choices at once.
    beginResetModel();
    m_choices = choices;
    m_matches = matchIndices(m_choices, m_query);
    endResetModel();
    Q_EMIT matchesChanged();
}

void AppPickerModel::setQuery(const QString& query)
{
    // Compared as typed, not trimmed: an added trailing space moves no rows but still emits
    // matchesChanged, because emptyText quotes the raw query.
    if (query == m_query)
        return;
    m_query = query;
    const QList<qsizetype> next = matchIndices(m_choices, m_query);

    // Both lists run through the choices in order, so the old rows the new list lacks come out as runs,
    // from the last run back, and what is left is a part of the new list, into which its missing runs go.
    QList<bool> kept(m_matches.size(), false);
    for (qsizetype i = 0, j = 0; i < m_matches.size(); ++i) {
        while (j < next.size() && next[j] < m_matches[i])
            ++j;
        kept[i] = j < next.size() && next[j] == m_matches[i];
    }
    // Going backwards keeps the row numbers of earlier runs valid. With old {0,2,3,5} and new
    // {2,4,5}, row 2 goes, then row 0, leaving {2,5}; the loop below then inserts 4 at row 1.
    for (qsizetype end = m_matches.size(); end > 0;) {
        if (kept[end - 1]) {
            --end;
            continue;
        }
        qsizetype start = end - 1;
        while (start > 0 && !kept[start - 1])
            --start;
        beginRemoveRows({}, int(start), int(end - 1));
        m_matches.remove(start, end - start);
        endRemoveRows();
        end = start;
    }
    for (qsizetype row = 0, j = 0; j < next.size();) {
        if (row < m_matches.size() && m_matches[row] == next[j]) {
            ++row;
            ++j;
            continue;
        }
        qsizetype runEnd = j;
        while (runEnd < next.size() && !(row < m_matches.size() && m_matches[row] == next[runEnd]))
            ++runEnd;
        beginInsertRows({}, int(row), int(row + (runEnd - j) - 1));
        // The zeros only make room; they are overwritten before endInsertRows lets views read the
        // rows.
        m_matches.insert(row, runEnd - j, 0);
        std::copy(next.cbegin() + j, next.cbegin() + runEnd, m_matches.begin() + row);
        endInsertRows();
        row += runEnd - j;
        j = runEnd;
    }
    Q_ASSERT(m_matches == next);
    Q_EMIT matchesChanged();
}

void AppPickerModel::setCurrent(const std::optional<AppRef>& current)
{
    m_current = current;
    // Covers every row, as both the old and the new current one may change; with no rows there is
    // no valid index to name.
    if (!m_matches.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_matches.size() - 1)), {IsCurrentRole});
}

QList<AppRef> AppPickerModel::matches() const
{
    QList<AppRef> apps;
    apps.reserve(m_matches.size());
    for (const qsizetype choice : m_matches)
        apps.append(m_choices[choice]);
    return apps;
}

std::optional<AppRef> AppPickerModel::firstMatch() const
{
    if (m_matches.isEmpty())
        return std::nullopt;
    return m_choices[m_matches.first()];
}

int AppPickerModel::listHeight() const
{
    // The empty list still counts as one line, giving 26 + 4 = 30.
    const qsizetype lines = std::max<qsizetype>(m_matches.size(), 1);
    return int(std::clamp<qsizetype>(lines * lineHeight + 4, 30, 420));
}

QString AppPickerModel::emptyText(const std::optional<QString>& emptyMessage) const
{
    if (m_choices.isEmpty())
        return emptyMessage.value_or(AppCopy::Picker::noApps());
    return AppCopy::Picker::noMatch(m_query);
}

QList<qsizetype> AppPickerModel::matchIndices(const QList<AppRef>& choices, const QString& query)
{
    const QString needle = trimmedQuery(query);
    QList<qsizetype> indices;
    indices.reserve(choices.size());
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (NameMatch::contains(choices[i].name, needle))
            indices.append(i);
    return indices;
}

QString AppPickerModel::trimmedQuery(const QString& query)
{
    qsizetype start = 0;
    qsizetype end = query.size();
    while (start < end && isBlank(query[start]))
        ++start;
    while (end > start && isBlank(query[end - 1]))
        --end;
    // A query of blanks alone leaves start equal to end, so this yields an empty string.
    return query.sliced(start, end - start);
}

int AppPickerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_matches.size());
}

QVariant AppPickerModel::data(const QModelIndex& index, int role) const
{
    // Rejects stale or foreign indexes first, because app() looks up the row without a check of
    // its own.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AppRef& shown = app(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shown.name;
    case Qt::DecorationRole:
        return AppIconCache::image(shown, iconSize);
    case BundleIDRole:
        return shown.bundleID;
    case IsCurrentRole:
        return m_current && m_current->bundleID == shown.bundleID;
    default:
        return {};
    }
}

QHash<int, QByteArray> AppPickerModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(BundleIDRole, "bundleID");
    names.insert(IsCurrentRole, "isCurrent");
    return names;
}
