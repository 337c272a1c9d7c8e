#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The local and the portable data folder. The portable one holds the user's documents that may travel
// between computers; it is the sync folder when one is in effect, otherwise the local folder itself.
struct SyncLocations
{
    QString local;
    QString portable;

    // The process environment as a map; a variable that is present counts, even when empty.
    using Environment = QHash<QString, QString>;
    static Environment processEnvironment();

    // Both folders, created if missing: the variables first, then the sync folder, then the local folder.
    static SyncLocations standard(const QString& folderName, const std::optional<QString>& syncDirectory,
                                  const QString& localDirEnvKey, const QString& portableDirEnvKey,
                                  const Environment& environment);
    // The user's data folder ($XDG_DATA_HOME, by default ~/.local/share) with the folder name appended. Not
    // created.
    static QString applicationSupport(const QString& folderName);
    // Creates the folder and its parents; a failure is ignored.
    static QString ensure(const QString& folder);
    // The data folder inside the cloud drive folder of the home folder, created, when that folder exists. It
    // does not exist on Linux, so this is none there unless someone made it.
    static std::optional<QString> iCloudDirectory(const QString& folderName);
    // Exists, is a folder, and the current user may write to it.
    static bool isUsable(const QString& folder);

    bool operator==(const SyncLocations&) const = default;
};
