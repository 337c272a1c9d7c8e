#pragma once

#include "MimeAppsList.h"
#include "TypeLinesUndo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A change over several types as the desktop's database makes it in one list, and its undo one type after
// the other, as an undo of its record goes: each type's undo knows the types whose undo is still to come.
namespace SeveralTypesUndo {

struct ChangedType
{
    QString type;
    QStringList aliases;
};

// The change makes `app` the types' default in the user's list, or takes their default out of a desktop's
// own list; then another program does `since` to the list; the undo knows `changedTo` as the apps the change
// could have written (none: a record that kept none). Returns the list as the undo leaves it.
inline QByteArray changedAndUndone(const MimeAppsList& found, const QList<ChangedType>& types,
                                   TypeLinesUndo::Role role, const QString& app, const QStringList& changedTo,
                                   const std::function<void(MimeAppsList&)>& since = {})
{
    MimeAppsList list = found;
    QList<TypeLinesUndo::Before> records;
    for (const ChangedType& changed : types)
        records.append({found.presentHandlerGroups(), found.lineCount(),
                        found.typeLines(changed.type, changed.aliases)});
    for (const ChangedType& changed : types) {
        if (role == TypeLinesUndo::Role::Shared)
            list.setDefault(changed.type, app, changed.aliases);
        else
            list.removeDefault(changed.type, changed.aliases);
    }
    if (since)
        since(list);
    for (qsizetype i = 0; i < types.size(); ++i) {
        TypeLinesUndo::Before before = records.at(i);
        for (qsizetype j = i + 1; j < types.size(); ++j) {
            if (types.at(j).type == types.at(i).type)
                continue;
            before.later.keys += QStringList{types.at(j).type} + types.at(j).aliases;
            for (const MimeAppsList::TypeLine& line : records.at(j).lines)
                if (!before.later.at.contains(line.at))
                    before.later.at.append(line.at);
        }
        const TypeLinesUndo undo(types.at(i).type, types.at(i).aliases, changedTo);
        // The desktop's own list gets its default back while the user's list still has the change's.
        const bool stands = role == TypeLinesUndo::Role::DesktopOwn || undo.defaultStands(list, before);
        undo.apply(list, before, role, stands);
    }
    return list.text();
}

} // namespace SeveralTypesUndo
