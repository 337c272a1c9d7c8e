/*
 * Flattens sections into one run of lines for a Qt view and, when new sections arrive, signals
 * just the differing middle run as removed and inserted. A rebuild makes the complete new list
 * with its two lookup tables, compares it with the stored one from both ends, then swaps it in and
 * announces a data change over all rows. The tables turn an item's or section's display position
 * into its row, and data() reads the stored line at a row.
 */
#include "TypeListModel.h"

TypeListModel::TypeListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // With both outer lines present from the start, the first setSections matches them and inserts
    // the new rows between them, from row 1.
    m_lines = {Line{LineKind::Top, {}, {}, -1, -1, false}, Line{LineKind::End, {}, {}, -1, -1, false}};
}

void TypeListModel::setSections(const QList<Section>& sections)
{
    QList<Line> lines;
    QList<int> lineOfElement;
    QList<int> lineOfSection;
    lines.append(Line{LineKind::Top, {}, {}, -1, -1, false});
    int element = 0;
    for (qsizetype s = 0; s < sections.size(); ++s) {
        const Section& section = sections[s];
        lineOfSection.append(int(lines.size()));
        // The first-section flag counts in sameAs, so a heading that moves into or out of first
        // place is replaced even when its id and title are the same.
        lines.append(Line{LineKind::Heading, section.id, section.title, int(s), -1, s == 0});
        for (qsizetype i = 0; i < section.itemIds.size(); ++i) {
            lineOfElement.append(int(lines.size()));
            // Elements are numbered across sections: with sections of two items and one, the third
            // item is element 2 at row 5, after the top line, two headings and two items. A
            // missing text becomes an empty string.
            lines.append(Line{LineKind::Item, section.itemIds[i], section.itemTexts.value(i), int(s),
                              element++, false});
        }
    }
    lines.append(Line{LineKind::End, {}, {}, -1, -1, false});

    // The lines that stay: the same run at the start and at the end.
    const qsizetype oldCount = m_lines.size();
    const qsizetype newCount = lines.size();
    qsizetype prefix = 0;
    while (prefix < oldCount && prefix < newCount && m_lines[prefix].sameAs(lines[prefix]))
        ++prefix;
    qsizetype suffix = 0;
    // Subtracting the prefix keeps a line from being counted at both ends. When items a, a become
    // a, a, a, the prefix already covers both old ones, and an unbounded suffix would match them
    // again and make the removed count negative.
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           m_lines[oldCount - 1 - suffix].sameAs(lines[newCount - 1 - suffix]))
        ++suffix;

    // Going from items a, b, c to a, c under one heading gives prefix 3 and suffix 2, so one row,
    // number 3, is removed and none inserted.
    const qsizetype removed = oldCount - prefix - suffix;
    const qsizetype inserted = newCount - prefix - suffix;
    if (removed > 0) {
        beginRemoveRows({}, int(prefix), int(prefix + removed - 1));
        m_lines.remove(prefix, removed);
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, int(prefix), int(prefix + inserted - 1));
        m_lines.insert(prefix, inserted, Line{});
        for (qsizetype i = prefix; i < prefix + inserted; ++i)
            m_lines[i] = lines[i];
        endInsertRows();
    }
    // Lines that stayed may have moved in the sections, and their content (ticks, states) may have changed.
    m_lines = std::move(lines);
    m_lineOfElement = std::move(lineOfElement);
    m_lineOfSection = std::move(lineOfSection);
    m_elementCount = element;
    if (!m_lines.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_lines.size()) - 1));
}

int TypeListModel::lineOfElement(int element) const
{
    return element >= 0 && element < m_lineOfElement.size() ? m_lineOfElement[element] : -1;
}

int TypeListModel::lineOfSection(int section) const
{
    return section >= 0 && section < m_lineOfSection.size() ? m_lineOfSection[section] : -1;
}

int TypeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant TypeListModel::data(const QModelIndex& index, int role) const
{
    // Rejects indexes that are invalid, out of range or from another model, so the row can be used
    // on m_lines directly.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Line& line = m_lines[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return line.text;
    case KindRole:
        return int(line.kind);
    case IdRole:
        return line.id;
    case SectionRole:
        return line.section;
    case ElementRole:
        return line.element;
    case FirstSectionRole:
        return line.firstSection;
    default:
        return {};
    }
}

Qt::ItemFlags TypeListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Lines are never selected or edited by the view: ticks live in the owner's model.
    return Qt::ItemIsEnabled;
}

QHash<int, QByteArray> TypeListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KindRole, "kind");
    names.insert(IdRole, "lineId");
    names.insert(SectionRole, "section");
    names.insert(ElementRole, "element");
    names.insert(FirstSectionRole, "firstSection");
    return names;
}
