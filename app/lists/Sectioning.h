#pragma once

#include "FileGroup.h"
#include "Merged.h"
#include "ProfileRow.h"
#include "SectionHeading.h"
#include "TargetRow.h"
#include "TypeSection.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

// Grouping a list's rows into headed sections, and the rows of one content type within a section into one
// line. Pure functions: the panes call them each time they lay out a list.
namespace Sectioning {

template<class Row>
using Sections = QList<TypeSection<Merged<Row>>>;

// Whether section a is shown before section b: by order class, then by title in the user's order (case
// ignored, numbers by value). Sections for which neither holds keep the order their first rows came in.
bool comesBefore(const SectionHeading& a, const SectionHeading& b);

// The sections of `rows`, in one pass: a row joins the section of its heading's key (the first row's
// heading stays the section's), and, within the section, the item of its merge key, wherever that item
// lies; a row without a merge key starts an item of its own. Both functions are called in row order. Then
// the sections are sorted stably by comesBefore.
template<class Row, class HeadingOf, class MergeKeyOf>
Sections<Row> sections(const QList<Row>& rows, HeadingOf headingOf, MergeKeyOf mergeKeyOf)
{
    struct Building
    {
        SectionHeading heading;
        QList<QList<Row>> items;
        QHash<QString, qsizetype> itemByMergeKey;
    };
    std::vector<Building> building;
    QHash<QString, qsizetype> sectionByKey;

    for (const Row& row : rows) {
        SectionHeading heading = headingOf(row);
        const QString key = heading.key();
        auto found = sectionByKey.constFind(key);
        if (found == sectionByKey.cend()) {
            found = sectionByKey.insert(key, qsizetype(building.size()));
            building.push_back(Building{std::move(heading), {}, {}});
        }
        Building& section = building[size_t(*found)];

        const std::optional<QString> mergeKey = mergeKeyOf(row);
        if (mergeKey) {
            const auto item = section.itemByMergeKey.constFind(*mergeKey);
            if (item != section.itemByMergeKey.cend()) {
                section.items[*item].append(row);
                continue;
            }
            section.itemByMergeKey.insert(*mergeKey, section.items.size());
        }
        section.items.append(QList<Row>{row});
    }

    Sections<Row> result;
    result.reserve(qsizetype(building.size()));
    for (Building& section : building) {
        QList<Merged<Row>> items;
        items.reserve(section.items.size());
        for (QList<Row>& item : section.items)
            items.append(Merged<Row>{std::move(item)});
        result.append(TypeSection<Merged<Row>>{std::move(section.heading), std::move(items)});
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const auto& a, const auto& b) { return comesBefore(a.heading, b.heading); });
    return result;
}

// A category or all-types page: headed by web links, asks, the app that opens the row, or no app; rows of
// one declared content type that agree in asking and in being declared share a line.
Sections<TargetRow> sections(const QList<TargetRow>& rows);
// A profile page: headed as SectionHeading::of says; rows of one declared content type that record the
// same app and ask between the same apps share a line.
Sections<ProfileRow> sections(const QList<ProfileRow>& rows);
// An application's page: each row under the first of its categories when `groups` has a category of that
// name (the first of equal names), else unfiled; rows of one declared content type share a line.
Sections<TargetRow> byCategory(const QList<TargetRow>& rows, const QList<FileGroup>& groups);

} // namespace Sectioning
