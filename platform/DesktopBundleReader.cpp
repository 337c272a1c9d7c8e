#include "DesktopBundleReader.h"

#include "MimeBridge.h"
#include "ports/PropertyListReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <glib.h>

namespace {

constexpr const char* entryGroup = "Desktop Entry";

struct KeyFileDeleter
{
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileDeleter>;

KeyFilePtr loadEntry(const QString& path)
{
    KeyFilePtr file(g_key_file_new());
    const QByteArray encoded = QFile::encodeName(path);
    if (!g_key_file_load_from_file(file.get(), encoded.constData(), G_KEY_FILE_NONE, nullptr) ||
        !g_key_file_has_group(file.get(), entryGroup))
        return nullptr;
    return file;
}

QString stringValue(GKeyFile* file, const char* key)
{
    gchar* value = g_key_file_get_string(file, entryGroup, key, nullptr);
    QString out = QString::fromUtf8(value);
    g_free(value);
    return out;
}

std::optional<QString> localeStringValue(GKeyFile* file, const char* key)
{
    // NULL locale: GLib picks the entry matching the current locale, falling back to the plain key.
    gchar* value = g_key_file_get_locale_string(file, entryGroup, key, nullptr, nullptr);
    if (!value)
        return std::nullopt;
    QString text = QString::fromUtf8(value);
    g_free(value);
    return text;
}

bool isInstalledApplication(GKeyFile* file)
{
    return stringValue(file, "Type") == QLatin1String("Application") &&
           !g_key_file_get_boolean(file, entryGroup, "Hidden", nullptr);
}

QStringList listValue(GKeyFile* file, const char* key)
{
    QStringList out;
    gchar** values = g_key_file_get_string_list(file, entryGroup, key, nullptr, nullptr);
    for (gchar** value = values; value && *value; ++value)
        out.append(QString::fromUtf8(*value));
    g_strfreev(values);
    return out;
}

void appendOnce(QVariantList& list, const QString& text)
{
    if (!list.contains(QVariant(text)))
        list.append(text);
}

} // namespace

DesktopBundleReader::DesktopBundleReader(std::shared_ptr<const PropertyListReading> plists,
                                         std::shared_ptr<const ContentTypeDatabase> types)
    : m_plists(std::move(plists))
    , m_types(std::move(types))
{}

std::optional<QVariantMap> DesktopBundleReader::desktopEntryInfo(const QString& path) const
{
    const KeyFilePtr file = loadEntry(path);
    if (!file || !isInstalledApplication(file.get()))
        return std::nullopt;

    QVariantList contentTypes;
    QVariantList extensions;
    QVariantList schemes;
    const QString& schemePrefix = MimeBridge::schemePrefix;
    for (const QString& mimeName : listValue(file.get(), "MimeType")) {
        if (mimeName.startsWith(schemePrefix)) {
            if (mimeName.size() > schemePrefix.size())
                appendOnce(schemes, mimeName.mid(schemePrefix.size()));
            continue;
        }
        if (mimeName.isEmpty())
            continue;
        // Known types come back under their bridged, canonical identifier; unknown ones stay as written.
        const auto type = m_types->typeWithIdentifier(mimeName);
        appendOnce(contentTypes, type ? type->identifier : mimeName);
        if (type) {
            for (const QString& extension : type->extensions)
                appendOnce(extensions, extension);
        }
    }

    QVariantMap info;
    if (!contentTypes.isEmpty()) {
        info.insert(QStringLiteral("CFBundleDocumentTypes"),
                    QVariantList{QVariantMap{{QStringLiteral("LSItemContentTypes"), contentTypes},
                                             {QStringLiteral("CFBundleTypeExtensions"), extensions}}});
    }
    if (!schemes.isEmpty()) {
        info.insert(QStringLiteral("CFBundleURLTypes"),
                    QVariantList{QVariantMap{{QStringLiteral("CFBundleURLSchemes"), schemes}}});
    }
    return info;
}

std::optional<QVariantMap> DesktopBundleReader::infoDictionary(const QString& bundlePath) const
{
    if (bundlePath.endsWith(QLatin1String(".desktop")))
        return desktopEntryInfo(bundlePath);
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
    const KeyFilePtr file = loadEntry(bundlePath);
    if (!file)
        return std::nullopt;
    return localeStringValue(file.get(), "Name");
}

std::optional<QString> DesktopBundleReader::iconName(const QString& bundlePath) const
{
    if (bundlePath.endsWith(QLatin1String(".app"))) {
        const auto info = infoDictionary(bundlePath);
        QString file = info ? info->value(QStringLiteral("CFBundleIconFile")).toString() : QString();
        if (file.isEmpty() || file.contains(u'/'))
            return std::nullopt;
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".icns");
        const QString path = QDir(bundlePath).filePath(QStringLiteral("Contents/Resources/") + file);
        return QFileInfo::exists(path) ? std::optional(path) : std::nullopt;
    }
    if (!bundlePath.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    const KeyFilePtr file = loadEntry(bundlePath);
    if (!file || !isInstalledApplication(file.get()))
        return std::nullopt;
    auto icon = localeStringValue(file.get(), "Icon");
    if (!icon || icon->trimmed().isEmpty())
        return std::nullopt;
    *icon = icon->trimmed();
    if (!QDir::isAbsolutePath(*icon)) {
        for (const char* legacy : {".png", ".svg", ".xpm"}) {
            if (icon->endsWith(QLatin1String(legacy), Qt::CaseInsensitive)) {
                icon->chop(4);
                break;
            }
        }
    }
    return icon;
}
