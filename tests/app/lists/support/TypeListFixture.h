#pragma once

#include "ListFixtures.h"
#include "TypeList.h"
#include "TypeListRow.h"

#include <QSet>
#include <QStringList>

// A type list fed the way a pane feeds it, over a tiny model of its own: sections of extension lines named
// by letters ("a" is the line ".a"), ticks kept by name, some lines that cannot be ticked, and every
// setEnabled call recorded ("b=1") before the list is rebuilt with the new ticks.
class TypeListFixture
{
public:
    struct Item
    {
        TypeListRow row;
        QString name;
        QString id() const { return row.display; }
    };

    // "a b c | d e": sections separated by "|", lines by spaces.
    explicit TypeListFixture(TypeList* list, const QString& layout = {})
        : m_list(list)
    {
        if (!layout.isEmpty())
            setLayout(layout);
    }

    void setLayout(const QString& layout)
    {
        m_sections.clear();
        for (const QString& section : layout.split(u'|', Qt::SkipEmptyParts))
            m_sections.append(section.split(u' ', Qt::SkipEmptyParts));
        rebuild();
    }

    QSet<QString> ticked;
    QSet<QString> fixed;
    QStringList calls;
    bool showsTick = true;
    // Extra set-up of every row the fixture builds.
    std::function<void(TypeItemRow&)> decorate;
    int rebuilds = 0;

    // Takes a line out of every section (an anchor leaving the list).
    void drop(const QString& name)
    {
        for (QStringList& section : m_sections)
            section.removeAll(name);
        rebuild();
    }

    QList<TypeSection<Item>> sections() const
    {
        QList<TypeSection<Item>> made;
        for (qsizetype s = 0; s < m_sections.size(); ++s) {
            TypeSection<Item> section{SectionHeading::category(FileGroup{QStringLiteral("group%1").arg(s),
                                                                         QStringLiteral("Group %1").arg(s),
                                                                         Target::Kind::FileExtension,
                                                                         {}}),
                                      {}};
            for (const QString& name : m_sections[s]) {
                TargetRow row = ListFixtures::extRow(name, ListFixtures::dynamicType(name));
                row.enabled = ticked.contains(name);
                section.items.append(Item{TypeListRow(row, std::nullopt, false), name});
            }
            made.append(section);
        }
        return made;
    }

    void rebuild()
    {
        ++rebuilds;
        m_list->setSections(sections(), owner());
    }

    TypeList::Owner<Item> owner()
    {
        TypeList::Owner<Item> made;
        made.canToggle = [this](const Item& item) { return !fixed.contains(item.name); };
        made.isEnabled = [this](const Item& item) { return ticked.contains(item.name); };
        made.setEnabled = [this](const Item& item, bool value) {
            calls.append(item.name + (value ? QStringLiteral("=1") : QStringLiteral("=0")));
            if (value)
                ticked.insert(item.name);
            else
                ticked.remove(item.name);
            rebuild();
        };
        made.header = [this](const TypeSection<Item>& section) {
            SectionHeadingView view{section.heading, false, {}, {}};
            view.onSelectAll = [this, section] { calls.append(QStringLiteral("selectAll ") + section.id()); };
            view.onDeselectAll = [this, section] {
                calls.append(QStringLiteral("deselectAll ") + section.id());
            };
            return view;
        };
        made.row = [this](const Item& item, const RowSelection& selection) {
            TypeItemRow row(item.row);
            row.showsTick = showsTick;
            row.selection = selection;
            if (decorate)
                decorate(row);
            return row;
        };
        return made;
    }

    // The position of a named line in display order (the first one of that name).
    int element(const QString& name) const
    {
        int position = 0;
        for (const QStringList& section : m_sections)
            for (const QString& line : section) {
                if (line == name)
                    return position;
                ++position;
            }
        return -1;
    }

private:
    TypeList* m_list;
    QList<QStringList> m_sections;
};
