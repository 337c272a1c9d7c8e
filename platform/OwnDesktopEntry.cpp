#include "OwnDesktopEntry.h"

#include "DesktopTools.h"
#include "HandlerIndex.h"
#include "HandlerLists.h"
#include "Resources.h"
#include "ports/HandlerDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gio/gdesktopappinfo.h>

#include <algorithm>
#include <functional>

namespace {

// Where the desktop has an entry with Quorvalen's id, unless it is hidden.
using InstalledLocation = std::function<std::optional<QString>()>;

std::optional<QString> installedLocationByGio()
{
    // GIO reads every handler list first. While one of them is no file it would wait for ever: the handler
    // index, which passes over it, says where the entry is.
    if (HandlerLists::problem()) {
        static HandlerIndex index(HandlerIndex::Folders::fromEnvironment(), DesktopEntryCache::shared(),
                                  HandlerIndex::ChangeNotes::none);
        const auto found = index.installedEntry(OwnDesktopEntry::fileName.toUtf8());
        return found && *found ? std::optional(QFile::decodeName(**found)) : std::nullopt;
    }
    GDesktopAppInfo* info = g_desktop_app_info_new(OwnDesktopEntry::fileName.toUtf8().constData());
    if (!info)
        return std::nullopt;
    std::optional<QString> location;
    if (!g_desktop_app_info_get_is_hidden(info))
        location = QFile::decodeName(g_desktop_app_info_get_filename(info));
    g_object_unref(info);
    return location;
}

// The Exec= line that starts the running executable. The desktop only counts an entry whose program it can
// find, and an unregistered Quorvalen is by definition not on the PATH. The path is quoted only when it holds
// a character the desktop-entry rules reserve: xdg-open on desktops it does not know takes the first word
// literally, and a quoted path is no program it can find.
QString execLine()
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const QString program = Resources::executable();
    const bool needsQuotes = std::ranges::any_of(program, [](QChar c) { return reserved.contains(c); });
    QString written;
    for (const QChar c : program) {
        if (needsQuotes && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            written += u'\\';
        written += c == u'%' ? QStringLiteral("%%") : QString(c);
    }
    if (!needsQuotes)
        return QStringLiteral("Exec=%1 %U").arg(written);
    // Key files escape backslashes once more.
    written.replace(u'\\', QStringLiteral("\\\\"));
    return QStringLiteral("Exec=\"%1\" %U").arg(written);
}

// An entry an earlier Quorvalen registered for itself declared the types it routes, which made it the default
// of every one of them that had no explicit default: such an entry is written anew.
bool declaresTypesItWrote(const QString& path)
{
    GKeyFile* file = g_key_file_new();
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    const bool earlier =
        g_key_file_load_from_file(file, QFile::encodeName(path).constData(), G_KEY_FILE_NONE, nullptr) &&
        g_key_file_get_boolean(file, group, ProxyApp::selfRegisteredKey.toUtf8().constData(), nullptr) &&
        g_key_file_has_key(file, group, G_KEY_FILE_DESKTOP_KEY_MIME_TYPE, nullptr);
    g_key_file_free(file);
    return earlier;
}

// Whether the folder's database lists Quorvalen's entry for some type. Only then is it rebuilt: a rebuild
// would also bring in types of other entries the desktop has not seen yet.
bool databaseNamesEntry(const QString& folder)
{
    QFile cache(QDir(folder).filePath(QStringLiteral("mimeinfo.cache")));
    return cache.open(QIODevice::ReadOnly) && cache.readAll().contains(OwnDesktopEntry::fileName.toUtf8());
}

} // namespace

namespace {

std::expected<QString, QString> ensureRegisteredWith(const InstalledLocation& installedLocation)
{
    const QString folder =
        QDir(QFile::decodeName(g_get_user_data_dir())).filePath(QStringLiteral("applications"));
    const QString path = QDir(folder).filePath(OwnDesktopEntry::fileName);
    if (auto location = installedLocation(); location && !(*location == path && declaresTypesItWrote(path)))
        return *location;
    QFile source(Resources::path(OwnDesktopEntry::fileName));
    if (!source.open(QIODevice::ReadOnly))
        return std::unexpected(
            QStringLiteral("%1 could not be read: %2").arg(source.fileName(), source.errorString()));
    QStringList lines = QString::fromUtf8(source.readAll()).split(u'\n');
    for (QString& line : lines) {
        if (line.startsWith(QLatin1String("Exec=")))
            line = execLine();
    }
    // Marked as written here, so that uninstalling removes this entry and never one the user or a package put
    // in its place.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    lines.append(ProxyApp::selfRegisteredKey + QStringLiteral("=true"));
    lines.append(QString());
    QDir().mkpath(folder);
    if (auto written = DesktopTools::write(lines.join(u'\n').toUtf8(), path); !written)
        return std::unexpected(written.error());

    // The desktop keeps taking the folder's database for the entry's types until it is rebuilt.
    if (databaseNamesEntry(folder)) {
        if (auto refreshed = DesktopTools::refresh(QStringLiteral("update-desktop-database"), folder);
            !refreshed)
            return std::unexpected(refreshed.error());
    }

    // GIO sees a new entry only after a moment; callers may use it at once.
    QDeadlineTimer deadline(2000);
    while (!installedLocation() && !deadline.hasExpired())
        QThread::msleep(5);
    return path;
}

std::expected<ProxyApp, QString> proxyAppWith(const InstalledLocation& installedLocation)
{
    const auto location = ensureRegisteredWith(installedLocation);
    if (!location)
        return std::unexpected(location.error());
    return ProxyApp{OwnDesktopEntry::bundleID, QUrl::fromLocalFile(*location)};
}

} // namespace

std::expected<QString, QString> OwnDesktopEntry::ensureRegistered()
{
    return ensureRegisteredWith(installedLocationByGio);
}

std::expected<ProxyApp, QString> OwnDesktopEntry::proxyApp()
{
    return proxyAppWith(installedLocationByGio);
}

std::expected<ProxyApp, QString> OwnDesktopEntry::proxyApp(const HandlerDatabase& handlers)
{
    return proxyAppWith([&handlers]() -> std::optional<QString> {
        const std::optional<QUrl> location = handlers.applicationLocation(bundleID);
        return location ? std::optional(location->toLocalFile()) : std::nullopt;
    });
}
