#pragma once

#include "Sync/SyncMode.h"
#include "Sync/SyncStart.h"
#include "Sync/SyncSwitchFailure.h"
#include "SyncLocations.h"
#include "UserDefaults.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <expected>
#include <memory>
#include <optional>

namespace Sync {

// The folders now in effect, or why the switch was undone.
using SwitchResult = std::expected<SyncLocations, SyncSwitchFailure>;

// The sync-folder setting, kept in user defaults, and the switch from one portable folder to another. It is
// told the data folder's name, the portable file names, the variable names and the older Bool key. It lives
// in namespace Sync because the core library has a facade of the same name that fills in Quorvalen's values.
// Holds no state of its own: every answer reads the defaults and the file system afresh.
class SyncSettings
{
public:
    SyncSettings(QString folderName, QStringList portableFileNames, QString localDirEnvKey,
                 QString portableDirEnvKey, std::optional<QString> legacyICloudKey,
                 std::shared_ptr<UserDefaults> defaults);

    static inline const QString modeKey = QStringLiteral("syncMode");
    static inline const QString folderPathKey = QStringLiteral("syncFolderPath");

    const std::optional<QString>& legacyKey() const { return m_legacyKey; }
    const std::shared_ptr<UserDefaults>& defaults() const { return m_defaults; }
    const QString& folderName() const { return m_folderName; }
    const QStringList& portableFileNames() const { return m_portableFileNames; }
    const QString& localDirEnvKey() const { return m_localDirEnvKey; }
    const QString& portableDirEnvKey() const { return m_portableDirEnvKey; }

    // The stored mode; without a valid one, the older Bool decides (true is iCloud), else off.
    SyncMode mode() const;
    // The stored custom folder's path, none when never set.
    std::optional<QString> customFolder() const;
    // Whether the stored setting can work now. Asking about iCloud creates the data folder inside it.
    bool isAvailable() const;
    // Whether a sync folder is in effect: as isAvailable, but off gives false.
    bool isEnabled() const;
    // The sync folder in effect, none when off or when the chosen folder cannot be used.
    std::optional<QString> syncDirectory() const;
    // The portable files, in their fixed order, that already exist in the folder the mode would use (for
    // custom, `folder` or else the stored one).
    QStringList filesAt(SyncMode mode, const std::optional<QString>& folder) const;
    QStringList cloudFiles() const { return filesAt(SyncMode::iCloud, std::nullopt); }

    // Stores the new setting and, when the portable folder changes, copies the portable files over on the
    // thread pool: brought back when the new mode is off, carried otherwise. A place that cannot be used is
    // refused before anything changes, and a setting the defaults do not keep fails the switch before any
    // copy. When any file cannot be moved, the setting goes back to exactly what it was and the result names
    // the files; nothing is lost either way. Switches in one process run one after another.
    QCoro::Task<SwitchResult>
    apply(SyncMode mode, std::optional<QString> folder, SyncStart start,
          SyncLocations::Environment environment = SyncLocations::processEnvironment()) const;
    QCoro::Task<SwitchResult> enable(SyncStart start) const;
    QCoro::Task<SwitchResult> disable() const;

    // How many moved-aside copies of each portable file a switch leaves in the folder it moves into: the
    // newest, by the time in their names.
    static constexpr int keptReplacedCopies = 5;

    // Copy each file of `from` to `to`; a file that `to` already holds is kept (adoptCloud) or moved aside
    // (replaceCloud). Every copy is made under a temporary name first; only when all are made is anything in
    // `to` moved aside or replaced, and then only the newest keptReplacedCopies moved-aside copies of each
    // file stay. Returns the names that could not be moved. The sources stay.
    static QStringList carry(SyncStart start, const QString& from, const QString& to,
                             const QStringList& portableFileNames);
    // Each file the sync folder holds replaces the local one, which is moved aside; local files missing from
    // the sync folder stay. Same staging and result as carry.
    static QStringList bringBack(const QString& from, const QString& to,
                                 const QStringList& portableFileNames);
    // Renames the file in its folder to "<name> (replaced yyyy-MM-dd HHmm).<extension>", the time in the
    // user's locale and time zone, with " 2", " 3", … before the ")" when that name is taken. Returns the new
    // path, none when the file could not be moved.
    static std::optional<QString> displace(const QString& path,
                                           const QDateTime& at = QDateTime::currentDateTime());

    // The folder the mode would use (for custom, `folder` or else the stored one, created when usable);
    // none for off and for a place that cannot be used.
    std::optional<QString> folderFor(SyncMode mode, const std::optional<QString>& folder) const;

private:
    std::optional<QString> m_legacyKey;
    std::shared_ptr<UserDefaults> m_defaults;
    QString m_folderName;
    QStringList m_portableFileNames;
    QString m_localDirEnvKey;
    QString m_portableDirEnvKey;
};

} // namespace Sync
