#include "DesktopWorkspace.h"

#include "AppRef.h"
#include "HandlerLists.h"
#include "OwnDesktopEntry.h"
#include "ports/BundleReading.h"
#include "ports/HandlerDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace {

// A file manager started on demand needs a moment; a bus that does not answer at all must not hang the
// caller.
constexpr int showItemsTimeoutMs = 5000;

// Asks the file manager to show the files selected; false when no session bus or no file manager answers.
bool showItems(const QList<QUrl>& files)
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    for (const QUrl& file : files)
        g_variant_builder_add(&uris, "s", file.toEncoded().constData());
    // The startup id is left empty: the tokens our own launcher handed us are not ours to pass on.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, showItemsTimeoutMs,
        nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

std::expected<void, QString> openFolder(HandlerDatabase& handlers, const QString& folder)
{
    const QUrl url = QUrl::fromLocalFile(folder);
    // GIO's own choice of the folder's application reads every handler list first: while one of them is no
    // file, the handler index names the application instead.
    if (HandlerLists::problem()) {
        const auto application = handlers.defaultApplicationForType(QStringLiteral("inode/directory"));
        if (!application)
            return std::unexpected(QStringLiteral("The folder %1 could not be opened.").arg(folder));
        return handlers.open({url}, *application);
    }
    const QByteArray uri = url.toEncoded();
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.constData(), nullptr, &error))
        return {};
    const QString message = error ? QString::fromUtf8(error->message)
                                  : QStringLiteral("The folder %1 could not be opened.").arg(folder);
    g_clear_error(&error);
    return std::unexpected(message);
}

} // namespace

DesktopWorkspace::DesktopWorkspace(std::shared_ptr<HandlerDatabase> handlers,
                                   std::shared_ptr<const BundleReading> bundles)
    : m_handlers(std::move(handlers))
    , m_bundles(std::move(bundles))
{}

std::expected<void, QString> DesktopWorkspace::open(const QList<QUrl>& urls, const QUrl& application)
{
    return m_handlers->open(urls, application);
}

std::expected<void, QString> DesktopWorkspace::reveal(const QList<QUrl>& urls)
{
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            files.append(url);
    }
    if (files.isEmpty())
        return std::unexpected(QStringLiteral("There is no file to show in the file manager."));
    if (showItems(files))
        return {};
    return openFolder(*m_handlers, QFileInfo(files.first().toLocalFile()).absolutePath());
}

void DesktopWorkspace::prepareToOpen()
{
    // GIO's folders are read with every handler list: while one of them is no file there is nothing to
    // prepare, as GIO is not asked.
    if (HandlerLists::problem())
        return;
    if (GDesktopAppInfo* info = g_desktop_app_info_new(OwnDesktopEntry::fileName.toUtf8().constData()))
        g_object_unref(info);
}

void DesktopWorkspace::connectSessionBus()
{
    static GDBusConnection* const kept = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    (void)kept;
}

std::expected<QString, QString> DesktopWorkspace::iconName(const QUrl& application) const
{
    const QString path = QDir::cleanPath(AppRef::filePathOf(application));
    if (!m_bundles || path.isEmpty() || !m_bundles->infoDictionary(path))
        return std::unexpected(QStringLiteral("%1 is not an installed application.").arg(path));
    return m_bundles->iconName(path).value_or(QString());
}
