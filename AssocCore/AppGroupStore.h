#pragma once

#include "AppGroup.h"
#include "JSONFile.h"
#include "SavedEdit.h"

#include <QList>
#include <QString>

// The user's app groups in "appgroups.json". Missing or unreadable reads as none; the file is left as it is
// until the next save, which first sets an unreadable file aside.
struct AppGroupStore
{
    QString file;

    QList<AppGroup> load() const;
    // Logged when it fails, and told to the caller; abandoned when an unreadable file there cannot be set
    // aside.
    [[nodiscard]] SaveResult save(const QList<AppGroup>& groups) const;
    // Saves an edit of `lastRead`, the app groups as this side last read or wrote them, on the file as it is
    // now: groups another computer added, changed or deleted meanwhile keep that; a group's name or apps both
    // changed keep this edit's.
    [[nodiscard]] SavedEdit<AppGroup> saveEdit(const QList<AppGroup>& lastRead,
                                               const QList<AppGroup>& edited) const;

    bool operator==(const AppGroupStore&) const = default;
};
