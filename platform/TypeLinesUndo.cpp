#include "TypeLinesUndo.h"

#include <algorithm>

namespace {

const QString& defaults()
{
    return MimeAppsList::defaultApplications;
}
const QString& added()
{
    return MimeAppsList::addedAssociations;
}
const QString& removed()
{
    return MimeAppsList::removedAssociations;
}

} // namespace

TypeLinesUndo::TypeLinesUndo(QString type, QStringList aliases, QStringList changedTo)
    : m_type(std::move(type))
    , m_aliases(std::move(aliases))
    , m_changedTo(std::move(changedTo))
{}

std::optional<TypeLinesUndo::Items> TypeLinesUndo::itemsOf(const Before& before) const
{
    // The recorded lines, each under its group in their old order, read the way the desktop reads a list.
    QList<MimeAppsList::TypeLine> lines = before.lines;
    std::stable_sort(
        lines.begin(), lines.end(),
        [](const MimeAppsList::TypeLine& a, const MimeAppsList::TypeLine& b) { return a.at < b.at; });
    QByteArray text;
    QString group;
    for (const MimeAppsList::TypeLine& line : std::as_const(lines)) {
        if (line.group != group || text.isEmpty()) {
            group = line.group;
            text += '[' + group.toUtf8() + "]\n";
        }
        // A recorded line that ends in "\r" (it ended the list without a line break, where the reader keeps
        // one) is read with that "\r": the reader drops one only before a line break.
        text += line.text + (line.text.endsWith('\r') ? "\r\n" : "\n");
    }
    const auto list = MimeAppsList::parse(text, QString());
    if (!list)
        return std::nullopt;
    return itemsNow(*list);
}

TypeLinesUndo::Items TypeLinesUndo::itemsNow(const MimeAppsList& list) const
{
    Items items;
    for (const QString& group : MimeAppsList::handlerGroups())
        items.insert(group, list.typeItems(group, m_type, m_aliases));
    return items;
}

bool TypeLinesUndo::defaultStands(const MimeAppsList& shared, const Before& before,
                                  bool alsoADesktopsOwn) const
{
    const QStringList now = shared.typeItems(defaults(), m_type, m_aliases);
    if (m_changedTo.isEmpty())
        return true;
    if (!now.isEmpty() && m_changedTo.contains(now.first()))
        return true;
    if (alsoADesktopsOwn && now.isEmpty())
        return true;
    const auto found = itemsOf(before);
    return !found || found->value(defaults()) == now;
}

bool TypeLinesUndo::putBackExactly(MimeAppsList& list, const Before& before) const
{
    return list.restoreTypeLines(m_type, m_aliases, before.groups, before.lineCount, before.lines,
                                 before.later);
}

bool TypeLinesUndo::apply(MimeAppsList& list, const Before& before, Role role, bool defaultStands) const
{
    const std::optional<Items> found = itemsOf(before);
    // Without the apps the change wrote, what it put in cannot be told from what others did.
    if (m_changedTo.isEmpty() || !found)
        return putBackExactly(list, before);

    const Items now = itemsNow(list);
    Items undone = now;
    if (role == Role::Shared) {
        if (defaultStands)
            undone[defaults()] = found->value(defaults());
        // The change added its app to the type's associations where it was missing, and took it out of the
        // removed ones, where it goes back to its old place.
        undone[added()].removeIf([&](const QString& item) {
            return m_changedTo.contains(item) && !found->value(added()).contains(item);
        });
        const QStringList& removedBefore = found->value(removed());
        QStringList& removedNow = undone[removed()];
        for (qsizetype i = 0; i < removedBefore.size(); ++i) {
            const QString& item = removedBefore.at(i);
            if (m_changedTo.contains(item) && !removedNow.contains(item))
                removedNow.insert(std::min(i, removedNow.size()), item);
        }
    } else if (defaultStands && now.value(defaults()).isEmpty()) {
        // The change only took the default out of the desktop's own list; it comes back there while nobody
        // has written another since.
        undone[defaults()] = found->value(defaults());
    }

    if (std::ranges::all_of(MimeAppsList::handlerGroups(),
                            [&](const QString& group) { return undone.value(group) == found->value(group); }))
        return putBackExactly(list, before);

    bool changed = false;
    for (const QString& group : MimeAppsList::handlerGroups())
        if (undone.value(group) != now.value(group))
            changed = list.setTypeItems(group, m_type, m_aliases, undone.value(group)) || changed;
    // Groups the change made that are left with nothing to say go, as they would in an exact undo.
    return list.dropGroupsAddedSince(m_type, m_aliases, before.groups, before.lineCount - before.lines.size(),
                                     before.later) ||
           changed;
}
