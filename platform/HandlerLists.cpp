/*
 * Checks the paths where a folder may hold a default-applications list for anything that is not a
 * regular file, and words the first one found as a sentence. Config folders come before data
 * folders, and a data folder is checked through its "applications" subfolder. The overload without
 * arguments takes the folders from the environment and also logs, with a mutex guarding the set of
 * sentences already logged.
 */
#include "HandlerLists.h"

#include "GLibPath.h"

#include <QFile>
#include <QSet>

#include <mutex>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcHandlerLists, "org.quorvalen.Quorvalen.handlers", QtWarningMsg)

namespace {

using GLibPath::joined;

QString what(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("no regular file");
}

std::optional<QString> problemIn(const QByteArray& folder, bool isApplicationsFolder,
                                 const QList<QByteArray>& desktops)
{
    for (const HandlerLists::Place& place : HandlerLists::in(folder, isApplicationsFolder, desktops)) {
        // stat() does not open the path, so a FIFO cannot block this check. When it fails, as for
        // an absent file or a dangling link, the place counts as no problem.
        struct stat info
        {};
        // What a link leads to is what the desktop opens.
        if (::stat(place.path.constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return QStringLiteral("%1 is %2 where the desktop keeps a list of default applications, so no "
                                  "default is changed while it is there.")
                .arg(QFile::decodeName(place.path), what(info.st_mode));
    }
    return std::nullopt;
}

} // namespace

QList<HandlerLists::Place> HandlerLists::in(const QByteArray& folder, bool isApplicationsFolder,
                                            const QList<QByteArray>& desktops)
{
    QList<Place> places;
    // For desktops gnome and kde, an applications folder gives five places: gnome-mimeapps.list,
    // kde-mimeapps.list, mimeapps.list, defaults.list and mimeinfo.cache. A config folder stops
    // after the third.
    for (const QByteArray& desktop : desktops)
        places.append({joined(folder, desktop + "-mimeapps.list"), Kind::desktopList});
    places.append({joined(folder, "mimeapps.list"), Kind::list});
    if (isApplicationsFolder) {
        places.append({joined(folder, "defaults.list"), Kind::defaults});
        places.append({joined(folder, "mimeinfo.cache"), Kind::cache});
    }
    return places;
}

std::optional<QString> HandlerLists::problem(const HandlerIndex::Folders& folders)
{
    for (const QByteArray& folder : folders.configDirs)
        if (auto found = problemIn(folder, false, folders.desktops))
            return found;
    for (const QByteArray& folder : folders.dataDirs)
        if (auto found = problemIn(joined(folder, "applications"), true, folders.desktops))
            return found;
    return std::nullopt;
}

std::optional<QString> HandlerLists::problem()
{
    std::optional<QString> found = problem(HandlerIndex::Folders::fromEnvironment());
    if (!found)
        return found;
    static std::mutex mutex;
    static QSet<QString> said;
    // Lookup and insert share one lock, so two threads cannot both log the same sentence. The
    // sentence is the key: a FIFO replaced by a folder at the same path is logged again.
    std::lock_guard lock(mutex);
    if (!said.contains(*found)) {
        said.insert(*found);
        qCCritical(lcHandlerLists, "%s", qUtf8Printable(*found));
    }
    return found;
}
