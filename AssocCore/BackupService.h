#pragma once

#include "AppGroup.h"
#include "Chooser.h"
#include "FileGroup.h"
#include "JSONFile.h"
#include "JsonCoding.h"
#include "Profile.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <expected>

// Writes the user's portable setup to one backup file and reads such a file back. What becomes of an
// imported backup is the caller's business: nothing is merged, checked or saved here.
class BackupService
{
public:
    BackupService() = delete;

    static inline const QString fileExtension = QStringLiteral("quorvalen");

    struct Backup
    {
        // Read, never checked: a backup of any version is accepted.
        int version = 1;
        QDateTime exportedAt;
        QList<FileGroup> groups;
        QList<Profile> profiles;
        QList<Chooser> choosers;
        QList<AppGroup> appGroups;

        bool operator==(const Backup&) const = default;

        // Every member is written, also empty lists.
        QJsonValue toJson() const;
        // Each member may be missing or null (version 1, the moment of reading, empty lists); one of the
        // wrong shape fails the whole backup.
        static Decoded<Backup> fromJson(const QJsonValue& value, const QString& path);
    };

    struct BackupError
    {
        enum class Kind
        {
            Unreadable
        };
        Kind kind = Kind::Unreadable;

        static BackupError unreadable() { return {}; }
        QString description() const;

        bool operator==(const BackupError&) const = default;
    };

    // The file system's error is passed on as it is; a partial file is never left behind.
    static std::expected<void, FileError> write(const QList<FileGroup>& groups,
                                                const QList<Profile>& profiles,
                                                const QList<Chooser>& choosers,
                                                const QList<AppGroup>& appGroups, const QString& path);
    // Unreadable for a missing file, text that is not JSON, anything but an object holding at least one of a
    // backup's four lists (present and not null), or a member of the wrong shape.
    static std::expected<Backup, BackupError> read(const QString& path);
};
