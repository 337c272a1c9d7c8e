#include "DesktopBundleReader.h"

#include "MimeBridge.h"
#include "ports/PropertyListReading.h"

#include <QDir>
#include <QFile>
#include <QSet>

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

QStringList listValue(GKeyFile* file, const char* key)
{
    QStringList out;
    gchar** values = g_key_file_get_string_list(file, entryGroup, key, nullptr, nullptr);
    for (gchar** value = values; value && *value; ++value)
        out.append(QString::fromUtf8(*value));
    g_strfreev(values);
    return out;
}

// A list of texts in first-seen order, each once; a long MimeType= line stays linear.
class UniqueTexts
{
public:
    void append(const QString& text)
    {
        if (m_seen.contains(text))
            return;
        m_seen.insert(text);
        m_list.append(text);
    }
    bool isEmpty() const { return m_list.isEmpty(); }
    const QVariantList& list() const { return m_list; }

private:
    QSet<QString> m_seen;
    QVariantList m_list;
};

} // namespace

DesktopBundleReader::DesktopBundleReader(std::shared_ptr<const PropertyListReading> plists,
                                         std::shared_ptr<const ContentTypeDatabase> types)
    : m_plists(std::move(plists))
    , m_types(std::move(types))
{}

std::optional<QVariantMap> DesktopBundleReader::desktopEntryInfo(const QString& path) const
{
    const KeyFilePtr file = loadEntry(path);
    if (!file || stringValue(file.get(), "Type") != QLatin1String("Application") ||
        g_key_file_get_boolean(file.get(), entryGroup, "Hidden", nullptr))
        return std::nullopt;

    UniqueTexts contentTypes;
    UniqueTexts extensions;
    UniqueTexts schemes;
    const QString& schemePrefix = MimeBridge::schemePrefix;
    for (const QString& mimeName : listValue(file.get(), "MimeType")) {
        if (mimeName.startsWith(schemePrefix)) {
            if (mimeName.size() > schemePrefix.size())
                schemes.append(mimeName.mid(schemePrefix.size()));
            continue;
        }
        // A MIME type never holds ":"; stored, such a name would read back as a URL scheme.
        if (mimeName.isEmpty() || mimeName.contains(u':'))
            continue;
        // Known types come back under their bridged, canonical identifier; unknown ones stay as written.
        const auto type = m_types->typeWithIdentifier(mimeName);
        contentTypes.append(type ? type->identifier : mimeName);
        if (type) {
            for (const QString& extension : type->extensions)
                extensions.append(extension);
        }
    }

    QVariantMap info;
    if (!contentTypes.isEmpty()) {
        info.insert(QStringLiteral("CFBundleDocumentTypes"),
                    QVariantList{QVariantMap{{QStringLiteral("LSItemContentTypes"), contentTypes.list()},
                                             {QStringLiteral("CFBundleTypeExtensions"), extensions.list()}}});
    }
    if (!schemes.isEmpty()) {
        info.insert(QStringLiteral("CFBundleURLTypes"),
                    QVariantList{QVariantMap{{QStringLiteral("CFBundleURLSchemes"), schemes.list()}}});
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
    // NULL locale: GLib picks the entry matching the current locale, falling back to the plain Name.
    gchar* value = g_key_file_get_locale_string(file.get(), entryGroup, "Name", nullptr, nullptr);
    if (!value)
        return std::nullopt;
    QString name = QString::fromUtf8(value);
    g_free(value);
    return name;
}
