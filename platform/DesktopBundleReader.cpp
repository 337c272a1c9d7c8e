/*
 * Answers questions about an application from its path, choosing the source by the path's ending:
 * the shared desktop entry cache for ".desktop", the property list reader for ".app". For a
 * desktop entry, the MIME list is split into content types and schemes, and declaredInfo() turns
 * these into a map shaped like an Info.plist, so callers handle both kinds alike. Finished maps
 * are kept in m_declared, which the const methods change under m_mutex.
 */
#include "DesktopBundleReader.h"

#include "BundleInfo.h"
#include "MimeBridge.h"
#include "ports/PropertyListReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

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
    // Holds the same texts as m_list: append() adds to both or to neither.
    QSet<QString> m_seen;
    QVariantList m_list;
};

// The texts under `key` of every dictionary in the list value `list`.
QStringList textsIn(const QVariant& list, const QString& key)
{
    QStringList out;
    // A missing value reads as an empty list and an element that is no dictionary as an empty map,
    // so neither adds anything.
    for (const QVariant& element : list.toList()) {
        for (const QVariant& text : element.toMap().value(key).toList()) {
            // toString() would also turn a number into text, so the type is checked first: 42 is
            // skipped, not read as "42".
            if (text.typeId() == QMetaType::QString)
                out.append(text.toString());
        }
    }
    return out;
}

QStringList ownContentTypes(const QVariantMap& info)
{
    return textsIn(info.value(QStringLiteral("CFBundleDocumentTypes")), QStringLiteral("LSItemContentTypes"));
}

QStringList ownSchemes(const QVariantMap& info)
{
    return textsIn(info.value(QStringLiteral("CFBundleURLTypes")), QStringLiteral("CFBundleURLSchemes"));
}

} // namespace

DesktopBundleReader::DesktopBundleReader(std::shared_ptr<const PropertyListReading> plists,
                                         std::shared_ptr<const ContentTypeDatabase> types,
                                         std::shared_ptr<DesktopEntryCache> entries)
    : m_plists(std::move(plists))
    , m_types(std::move(types))
    , m_entries(std::move(entries))
{}

std::optional<QVariantMap> DesktopBundleReader::desktopEntryInfo(const QString& path) const
{
    // Tested before the stored values are looked at: an entry that has become Hidden may still
    // have its old map in m_declared, and must not be answered from it.
    const auto entry = m_entries->entry(QFile::encodeName(path));
    if (!entry || entry->type != QLatin1String("Application") || entry->hidden)
        return std::nullopt;

    // Quorvalen's own entry declares no type, so that registering it changes no default: what it can open
    // is what its Info.plist declares, as the bundle tells it on the original system.
    const BundleInfo own = BundleInfo::main();
    if (QFileInfo(path).fileName() == own.identifier + QStringLiteral(".desktop"))
        return declaredInfo(ownContentTypes(own.info), ownSchemes(own.info));

    // An unchanged entry comes from the cache with the very list it had, which compares at once.
    const std::optional<quint64> generation = m_types->generation();
    // Without a generation there is no telling whether the types have changed, so the map is
    // neither looked up nor stored.
    if (generation) {
        std::lock_guard lock(m_mutex);
        const auto found = m_declared.constFind(path);
        // Both must match. The MIME list shows that the entry declares the same, the generation
        // that the identifiers and extensions looked up for it still hold: a map stored at
        // generation 3 is made again at generation 4.
        if (found != m_declared.constEnd() && found->typesGeneration == *generation &&
            found->mimeTypes == entry->mimeTypes)
            return found->info;
    }

    QStringList contentTypes;
    QStringList schemes;
    const QString& schemePrefix = MimeBridge::schemePrefix;
    for (const QString& mimeName : entry->mimeTypes) {
        if (mimeName.startsWith(schemePrefix)) {
            // "x-scheme-handler/mailto" gives the scheme "mailto". The bare prefix names no scheme
            // and is dropped; it does not fall through to the content types.
            if (mimeName.size() > schemePrefix.size())
                schemes.append(mimeName.mid(schemePrefix.size()));
            continue;
        }
        // A MIME type never holds ":"; stored, such a name would read back as a URL scheme.
        if (!mimeName.isEmpty() && !mimeName.contains(u':'))
            contentTypes.append(mimeName);
    }
    QVariantMap info = declaredInfo(contentTypes, schemes);
    if (generation) {
        std::lock_guard lock(m_mutex);
        // The lock is not held while the map is made, so two threads may both make it, and the
        // later insert replaces the earlier. The generation was taken before the types were looked
        // up: if it changes in between, the map is stored under the old one and the next call
        // makes it again.
        m_declared.insert(path, Declared{entry->mimeTypes, *generation, info});
    }
    return info;
}

QVariantMap DesktopBundleReader::declaredInfo(const QStringList& declaredTypes,
                                              const QStringList& declaredSchemes) const
{
    UniqueTexts contentTypes;
    UniqueTexts extensions;
    UniqueTexts schemes;
    for (const QString& scheme : declaredSchemes)
        schemes.append(scheme);
    for (const QString& name : declaredTypes) {
        // Known types come back under their bridged, canonical identifier; unknown ones stay as written.
        const auto type = m_types->typeWithIdentifier(name);
        // Two names that lead to the same identifier, such as an alias and its type, end up as one
        // entry.
        contentTypes.append(type ? type->identifier : name);
        if (type) {
            for (const QString& extension : type->extensions)
                extensions.append(extension);
        }
    }

    // Stays empty for an application that declares nothing, which differs from no value at all:
    // the application is installed but opens no type or scheme.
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
    // The root of the property list must be a dictionary; an array or a text counts as no bundle.
    if (!plist || plist->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return plist->toMap();
}

std::optional<QString> DesktopBundleReader::displayName(const QString& bundlePath) const
{
    if (!bundlePath.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    const auto entry = m_entries->entry(QFile::encodeName(bundlePath));
    // Type and Hidden are not looked at here, so an entry without Info values can still have a
    // name.
    return entry ? entry->name : std::nullopt;
}

// The answer is a full file path for an ".app" folder; for a desktop entry it is a theme name or
// the absolute path the entry gives.
std::optional<QString> DesktopBundleReader::iconName(const QString& bundlePath) const
{
    if (bundlePath.endsWith(QLatin1String(".app"))) {
        const auto info = infoDictionary(bundlePath);
        QString file = info ? info->value(QStringLiteral("CFBundleIconFile")).toString() : QString();
        // The file must lie directly in Contents/Resources, so a name with a slash, such as
        // "../icon", is refused.
        if (file.isEmpty() || file.contains(u'/'))
            return std::nullopt;
        // "AppIcon" becomes "AppIcon.icns", while "AppIcon.png" stays as it is.
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".icns");
        const QString path = QDir(bundlePath).filePath(QStringLiteral("Contents/Resources/") + file);
        return QFileInfo::exists(path) ? std::optional(path) : std::nullopt;
    }
    if (!bundlePath.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    const auto entry = m_entries->entry(QFile::encodeName(bundlePath));
    if (!entry || entry->type != QLatin1String("Application") || entry->hidden)
        return std::nullopt;
    auto icon = entry->icon;
    if (!icon || icon->trimmed().isEmpty())
        return std::nullopt;
    *icon = icon->trimmed();
    // An absolute path names a file and needs its ending.
    if (!QDir::isAbsolutePath(*icon)) {
        for (const char* legacy : {".png", ".svg", ".xpm"}) {
            if (icon->endsWith(QLatin1String(legacy), Qt::CaseInsensitive)) {
                // Each of the three endings is four characters long. Only one is taken off:
                // "player.png.svg" becomes "player.png".
                icon->chop(4);
                break;
            }
        }
    }
    return icon;
}
