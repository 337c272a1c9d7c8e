#include "OwnDesktopEntry.h"

#include "DesktopTools.h"
#include "Resources.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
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

// The Exec= line that starts the running executable. The desktop only counts an entry whose program it can
// find, and an unregistered Quorvalen is by definition not on the PATH.
QString execLine()
{
    QString quoted;
    for (const QChar c : QCoreApplication::applicationFilePath()) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c == u'%' ? QStringLiteral("%%") : QString(c);
    }
    // Key files escape backslashes once more.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return QStringLiteral("Exec=\"%1\" %U").arg(quoted);
}

} // namespace

std::expected<QString, QString> OwnDesktopEntry::ensureRegistered()
{
    if (auto location = installedLocation())
        return *location;

    const QString folder =
        QDir(QFile::decodeName(g_get_user_data_dir())).filePath(QStringLiteral("applications"));
    const QString path = QDir(folder).filePath(fileName);
    QFile source(Resources::path(fileName));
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

    // The desktop ignores the entry's MimeType= until the folder's database has been refreshed.
    if (auto refreshed = DesktopTools::refresh(QStringLiteral("update-desktop-database"), folder); !refreshed)
        return std::unexpected(refreshed.error());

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
