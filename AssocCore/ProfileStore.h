#pragma once

#include "JSONFile.h"
#include "Profile.h"
#include "SavedEdit.h"

#include <QList>
#include <QString>

// The user's profiles in "profiles.json". Missing or unreadable reads as none; the file is left as it is
// until the next save, which first sets an unreadable file aside.
struct ProfileStore
{
    QString file;

    QList<Profile> load() const;
    // Logged when it fails, and told to the caller; abandoned when an unreadable file there cannot be set
    // aside.
    [[nodiscard]] SaveResult save(const QList<Profile>& profiles) const;
    // Saves an edit of `lastRead`, the profiles as this side last read or wrote them, on the file as it is
    // now: profiles another computer added, changed or deleted meanwhile keep that. Within a profile each
    // target's entry is merged on its own; an entry or name both changed keeps this edit's.
    [[nodiscard]] SavedEdit<Profile> saveEdit(const QList<Profile>& lastRead,
                                              const QList<Profile>& edited) const;

    bool operator==(const ProfileStore&) const = default;
};
