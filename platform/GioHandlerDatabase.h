#pragma once

#include "MimeContentTypes.h"
#include "ports/HandlerDatabase.h"

#include <functional>
#include <memory>

class BundleReading;
class MimeAppsList;

// Default handlers on Linux. Read through GIO, the resolver most desktops use; written by our own editor of
// mimeapps.list, because GIO's own set-default rewrites the whole file from what it parsed (comments go, a
// symlink becomes a regular file, an unparseable list is replaced). A write returns once GIO in this process
// reports the new default, or after about half a second when it does not follow. Identifiers become MIME
// names through the content type database's bridge.
//
// An application is a desktop entry in an applications folder of the data folders, not hidden: recorded
// runners, chooser rules and backups name paths that arrive from synced and imported files, and an entry's
// Exec line is a command. Any other location is not an application here: it is neither started, nor named,
// nor made a default, and a recorded runner is then found by its bundle identifier instead.
class GioHandlerDatabase final : public HandlerDatabase
{
public:
    // The bundle reader is not needed any more: only desktop entries are applications here.
    explicit GioHandlerDatabase(std::shared_ptr<const BundleReading> bundles,
                                std::shared_ptr<const MimeContentTypes> types = MimeContentTypes::shared());

    std::optional<QString> systemType(const QString& identifier) const override;
    std::optional<QUrl> defaultApplicationForType(const QString& systemType) const override;
    QList<QUrl> applicationsForType(const QString& systemType) const override;
    std::optional<QUrl> defaultApplicationForURL(const QUrl& url) const override;
    QList<QUrl> applicationsForURL(const QUrl& url) const override;
    std::optional<QUrl> applicationLocation(const QString& bundleID) const override;
    std::optional<QString> bundleIdentifier(const QUrl& location) const override;
    bool exists(const QString& path) const override;

    std::expected<void, NotWritten> setDefaultApplicationForType(const QUrl& location,
                                                                 const QString& systemType) override;
    std::expected<void, NotWritten> setDefaultApplicationForScheme(const QUrl& location,
                                                                   const QString& scheme) override;
    std::expected<void, NotWritten> removeApplication(const QUrl& location) override;
    std::optional<ListLines> userLinesForType(const QString& systemType) const override;
    std::optional<ListLines> userLinesForURL(const QUrl& url) const override;
    QList<Association> userDefaultsNaming(const QUrl& location) const override;
    std::expected<LinesRestored, LinesNotRestored>
    restoreUserLinesForType(const ListLines& lines, const QString& systemType, const QStringList& changedTo,
                            PreviousDefault previous, const QList<ListLines>& undoneLater = {}) override;
    std::expected<LinesRestored, LinesNotRestored>
    restoreUserLinesForURL(const ListLines& lines, const QUrl& url, const QStringList& changedTo,
                           PreviousDefault previous, const QList<ListLines>& undoneLater = {}) override;
    void awaitDefault(const ListLines& lines, const QUrl& location) const override;
    std::expected<void, QString> open(const QList<QUrl>& urls, const QUrl& location) override;

    // Whether the path names a desktop entry inside an applications folder of $XDG_DATA_HOME or
    // $XDG_DATA_DIRS, on the real tree: the entry's folder and the applications folders with symlinks and
    // ".." resolved, the entry's own name as it is (a link placed there is an entry installed there). Says
    // nothing of whether the entry loads.
    static bool isInApplicationsFolder(const QString& path);
    // The desktop file ID of an entry: its path below an applications folder of the data folders, "/" turned
    // into "-"; outside them, its file name.
    static QString desktopFileId(const QString& path);
    // The lists the desktop reads defaults from in the user's config folder: the desktop-specific ones first.
    static QString userList();
    static QStringList desktopSpecificLists();

private:
    std::expected<void, NotWritten> setDefault(const QUrl& location, const QString& type);
    // The lines of the user's lists that name the type (a MIME name), as they stand.
    static std::optional<ListLines> userLines(const QString& type);
    // Undoes one change to the lines of the type (a MIME name).
    static std::expected<LinesRestored, LinesNotRestored>
    restoreUserLines(const ListLines& lines, const QString& type, const QStringList& changedTo,
                     PreviousDefault previous, const QList<ListLines>& undoneLater);
    // One change of the user's lists: `edit` of the user's list, and `shadowing` of each desktop-specific
    // list there is, all locked and parsed before any is written.
    static std::expected<void, NotWritten>
    updateUserLists(const std::function<bool(MimeAppsList&)>& edit,
                    const std::function<bool(MimeAppsList&)>& shadowing);

    std::shared_ptr<const MimeContentTypes> m_types;
};
