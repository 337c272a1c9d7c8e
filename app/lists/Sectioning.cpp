#include "Sectioning.h"

#include "StandardOrder.h"

namespace {

// The user's order with case ignored: names that differ only in case count as equal, so their sections keep
// the order they came in.
int compareTitles(const QString& a, const QString& b)
{
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return 0;
    return StandardOrder::compare(a, b);
}

SectionHeading headingOf(const TargetRow& row)
{
    if (row.resolved && row.resolved->isBrowserOwned())
        return SectionHeading::webLinks();
    if (row.asks() && row.isHeldByProxy)
        return SectionHeading::asks();
    // A held row shows where its route forwards; any other row, chooser or not, its handler.
    const std::optional<AppRef>& shown = row.isHeldByProxy ? row.routedTo : row.handler;
    return shown ? SectionHeading::app(*shown) : SectionHeading::noApp();
}

// The content type a row may share a line by: none for a scheme, an unresolved row, a dynamic type, or a
// type no other extension stands for. A resolved extension without a type passes.
template<class Row>
std::optional<QString> sharedTypeKey(const Row& row)
{
    if (row.target.isScheme() || !row.resolved || row.resolved->isDynamic() || row.sharedWith.isEmpty())
        return std::nullopt;
    return row.resolved->association().key();
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<QString> mergeKeyOf(const TargetRow& row)
{
    const std::optional<QString> type = sharedTypeKey(row);
    if (!type)
        return std::nullopt;
    return *type + u'|' + flag(row.isChooser) + u'|' + flag(row.isUndeclared);
}

std::optional<QString> mergeKeyOf(const ProfileRow& row)
{
    const std::optional<QString> type = sharedTypeKey(row);
    if (!type)
        return std::nullopt;
    QStringList asked;
    asked.reserve(row.ask.size());
    for (const Runner& runner : row.ask)
        asked.append(u'"' + runner.bundleID + u'"');
    return *type + u'|' + row.runnerName.value_or(QString()) + u'|' + u'[' +
           asked.join(QStringLiteral(", ")) + u']';
}

} // namespace

bool Sectioning::comesBefore(const SectionHeading& a, const SectionHeading& b)
{
    const int classA = a.orderClass();
    const int classB = b.orderClass();
    if (classA != classB)
        return classA < classB;
    return compareTitles(a.title(), b.title()) < 0;
}

Sectioning::Sections<TargetRow> Sectioning::sections(const QList<TargetRow>& rows)
{
    return sections(
        rows, [](const TargetRow& row) { return headingOf(row); },
        [](const TargetRow& row) { return mergeKeyOf(row); });
}

Sectioning::Sections<ProfileRow> Sectioning::sections(const QList<ProfileRow>& rows)
{
    return sections(
        rows, [](const ProfileRow& row) { return SectionHeading::of(row); },
        [](const ProfileRow& row) { return mergeKeyOf(row); });
}

Sectioning::Sections<TargetRow> Sectioning::byCategory(const QList<TargetRow>& rows,
                                                       const QList<FileGroup>& groups)
{
    QHash<QString, const FileGroup*> byName;
    byName.reserve(groups.size());
    for (const FileGroup& group : groups)
        if (!byName.contains(group.name))
            byName.insert(group.name, &group);
    return sections(
        rows,
        [&byName](const TargetRow& row) {
            if (!row.categories.isEmpty())
                if (const FileGroup* group = byName.value(row.categories.first()))
                    return SectionHeading::category(*group);
            return SectionHeading::unfiled();
        },
        [](const TargetRow& row) { return sharedTypeKey(row); });
}
