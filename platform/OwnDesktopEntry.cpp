#include "OwnDesktopEntry.h"

#include "Resources.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include <gio/gdesktopappinfo.h>

namespace {

std::optional<QString> installedLocation()
{
    GDesktopAppInfo* info = g_desktop_app_info_new(OwnDesktopEntry::fileName.toUtf8().constData());
    if (!info)
        return std::nullopt;
    std::optional<QString> location;
    if (!g_desktop_app_info_get_is_hidden(info))
        location = QFile::decodeName(g_desktop_app_info_get_filename(info));
    g_object_unref(info);
    return location;
}

} // namespace

std::expected<QString, QString> OwnDesktopEntry::ensureRegistered()
{
    if (auto location = installedLocation())
        return *location;

    const QString folder = QDir(QFile::decodeName(g_get_user_data_dir())).filePath(QStringLiteral("applications"));
    const QString path = QDir(folder).filePath(fileName);
    QFile source(Resources::path(fileName));
    if (!source.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("%1 could not be read: %2").arg(source.fileName(), source.errorString()));
    QDir().mkpath(folder);
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly) || entry.write(source.readAll()) < 0 || !entry.commit())
        return std::unexpected(QStringLiteral("%1 could not be written: %2").arg(path, entry.errorString()));

    // The desktop ignores the entry's MimeType= until the folder's database has been refreshed.
    QProcess refresh;
    refresh.start(QStringLiteral("update-desktop-database"), {folder});
    if (!refresh.waitForFinished(60000) || refresh.exitStatus() != QProcess::NormalExit || refresh.exitCode() != 0)
        return std::unexpected(QStringLiteral("update-desktop-database could not refresh %1.").arg(folder));

    // GIO sees a new entry only after a moment; callers may use it at once.
    QDeadlineTimer deadline(2000);
    while (!installedLocation() && !deadline.hasExpired())
        QThread::msleep(5);
    return path;
}

std::expected<ProxyApp, QString> OwnDesktopEntry::proxyApp()
{
    const auto location = ensureRegistered();
    if (!location)
        return std::unexpected(location.error());
    return ProxyApp{bundleID, QUrl::fromLocalFile(*location)};
}
