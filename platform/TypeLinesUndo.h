#pragma once

#include "MimeAppsList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The undo of one change to a type's lines in the user's lists of default applications. The change recorded
// the lines as it found them and the desktop ids it could make the type's default; other programs may have
// written the same lines since. The undo takes out what the change put in and puts back what it took out; the
// default the change replaced comes back only while the user's list still names the change's own (or the one
// it found): a default another program chose later stays. Where nobody else touched the type's lines, they go
// back exactly as they were, byte for byte.
class TypeLinesUndo
{
public:
    // The user's list, which a change makes the app the default in; or the current desktop's own list, which
    // a change only takes the type's default out of, so that it does not hide the user's list's.
    enum class Role
    {
        Shared,
        DesktopOwn
    };
    // One list as the change found it.
    struct Before
    {
        QStringList groups;
        qsizetype lineCount = 0;
        QList<MimeAppsList::TypeLine> lines;
        // The change's other types whose undo comes after this one, as the change found them in the list.
        MimeAppsList::LaterTypes later = {};
    };

    // `changedTo`: the desktop ids the change could have written as the type's default; none for a record
    // that did not keep them, whose lines then simply go back as they were.
    TypeLinesUndo(QString type, QStringList aliases, QStringList changedTo);

    // Whether the user's list still gives the type the default the change set, or the one it found.
    // `alsoADesktopsOwn`: the list was a desktop's own list too when the change was made (one file), and the
    // change took the type's default out of it as out of a desktop's own: no default there is the change's.
    bool defaultStands(const MimeAppsList& shared, const Before& before, bool alsoADesktopsOwn = false) const;
    // Undoes the change in one list, given what `defaultStands` said of the user's list. Returns whether the
    // list changed.
    bool apply(MimeAppsList& list, const Before& before, Role role, bool defaultStands) const;

private:
    using Items = QHash<QString, QStringList>;
    // The items each handler group gave the type before the change; none when the recorded lines cannot be
    // read as a list.
    std::optional<Items> itemsOf(const Before& before) const;
    Items itemsNow(const MimeAppsList& list) const;
    bool putBackExactly(MimeAppsList& list, const Before& before) const;

    QString m_type;
    QStringList m_aliases;
    QStringList m_changedTo;
};
