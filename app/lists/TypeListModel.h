#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

// The lines of a type list, flat, in display order: the top line (the list's top view sits on it), then
// for each section its heading line and its item lines, then the space under the last line. An item line's
// id is its item's id and a heading's is its section's id; ids may repeat (a category can list a target
// twice), so lines are told apart by position only. Rebuilding keeps the lines that stay and replaces only
// the run that changed, so the top view and the scroll position survive a filter keystroke.
class TypeListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class LineKind
    {
        Top,
        Heading,
        Item,
        End
    };

    enum Role
    {
        KindRole = Qt::UserRole + 1,
        IdRole,
        // The section's position; -1 on the top and end lines.
        SectionRole,
        // The item's position in display order over all sections; -1 on other lines.
        ElementRole,
        // Whether a heading belongs to the first section.
        FirstSectionRole
    };

    struct Line
    {
        LineKind kind = LineKind::Item;
        QString id;
        QString text;
        int section = -1;
        int element = -1;
        bool firstSection = false;

        // Whether the line shows the same thing (positions aside).
        bool sameAs(const Line& other) const
        {
            return kind == other.kind && id == other.id && text == other.text &&
                   firstSection == other.firstSection;
        }
    };

    // One section as the model needs it: the heading's id and title, and its items' ids and names.
    struct Section
    {
        QString id;
        QString title;
        QStringList itemIds;
        QStringList itemTexts;
    };

    explicit TypeListModel(QObject* parent = nullptr);

    void setSections(const QList<Section>& sections);

    const Line& line(int row) const { return m_lines[row]; }
    int lineCount() const { return int(m_lines.size()); }
    // The line of an item by its display position, or -1.
    int lineOfElement(int element) const;
    int elementCount() const { return m_elementCount; }
    // The heading line of a section, or -1.
    int lineOfSection(int section) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Line> m_lines;
    QList<int> m_lineOfElement;
    QList<int> m_lineOfSection;
    int m_elementCount = 0;
};
