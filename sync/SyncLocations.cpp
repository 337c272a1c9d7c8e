/*
 * Chooses the folders for local data and for data that may travel, and creates them while
 * choosing. In standard the environment map decides first, then the sync folder, then the per-user
 * data folder. The remaining functions supply single answers: the cloud drive's folder if there is
 * one, and whether a folder can be written to.
 */
#include "SyncLocations.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

SyncLocations::Environment SyncLocations::processEnvironment()
{
    Environment out;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& key : environment.keys())
        out.insert(key, environment.value(key));
    return out;
}

SyncLocations SyncLocations::standard(const QString& folderName, const std::optional<QString>& syncDirectory,
                                      const QString& localDirEnvKey, const QString& portableDirEnvKey,
                                      const Environment& environment)
{
    // Presence decides, not content: a variable that is set but empty gives an empty path, which
    // ensure leaves uncreated.
    const QString local = environment.contains(localDirEnvKey) ? environment.value(localDirEnvKey)
                                                               : applicationSupport(folderName);
    // Starting from local makes both paths equal when neither a variable nor a sync folder names
    // another place.
    QString portable = local;
    if (environment.contains(portableDirEnvKey))
        portable = environment.value(portableDirEnvKey);
    else if (syncDirectory)
        portable = *syncDirectory;
    ensure(local);
    ensure(portable);
    return SyncLocations{local, portable};
}

QString SyncLocations::applicationSupport(const QString& folderName)
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return folderName.isEmpty() ? dataHome : QDir(dataHome).filePath(folderName);
}

QString SyncLocations::ensure(const QString& folder)
{
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

std::optional<QString> SyncLocations::iCloudDirectory(const QString& folderName)
{
    const QString drive =
        QDir::home().filePath(QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs"));
    // The drive folder itself is not created, since its absence is what says there is no cloud
    // drive.
    if (!QFileInfo::exists(drive))
        return std::nullopt;
    return ensure(folderName.isEmpty() ? drive : QDir(drive).filePath(folderName));
}

bool SyncLocations::isUsable(const QString& folder)
{
    const QFileInfo info(folder);
    return info.exists() && info.isDir() && info.isWritable();
}
