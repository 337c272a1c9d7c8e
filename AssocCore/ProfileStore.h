#pragma once

#include "JSONFile.h"
#include "Profile.h"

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

    bool operator==(const ProfileStore&) const = default;
};
