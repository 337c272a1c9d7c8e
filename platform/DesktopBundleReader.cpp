#include "DesktopBundleReader.h"

#include "ports/PropertyListReading.h"

#include <QDir>
#include <QFile>

#include <glib.h>

DesktopBundleReader::DesktopBundleReader(std::shared_ptr<const PropertyListReading> plists)
    : m_plists(std::move(plists))
{
}

std::optional<QVariantMap> DesktopBundleReader::infoDictionary(const QString& bundlePath) const
{
    if (!bundlePath.endsWith(QLatin1String(".app")))
        return std::nullopt;
    const auto plist = m_plists->readFile(QDir(bundlePath).filePath(QStringLiteral("Contents/Info.plist")));
    if (!plist || plist->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return plist->toMap();
}

std::optional<QString> DesktopBundleReader::displayName(const QString& bundlePath) const
{
    if (!bundlePath.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    GKeyFile* file = g_key_file_new();
    std::optional<QString> name;
    const QByteArray path = QFile::encodeName(bundlePath);
    if (g_key_file_load_from_file(file, path.constData(), G_KEY_FILE_NONE, nullptr)) {
        // NULL locale: GLib picks the entry matching the current locale, falling back to the plain Name.
        if (gchar* value = g_key_file_get_locale_string(file, "Desktop Entry", "Name", nullptr, nullptr)) {
            name = QString::fromUtf8(value);
            g_free(value);
        }
    }
    g_key_file_free(file);
    return name;
}
