#pragma once

#include "DesktopEntryCache.h"
#include "MimeContentTypes.h"
#include "ports/BundleReading.h"

#include <QHash>

#include <memory>
#include <mutex>

class ContentTypeDatabase;
class PropertyListReading;

// Reads application bundles on Linux: desktop entries through the shared parse of desktop entries (GLib's
// key-file parser, once per file for this reader and the handler index alike), ".app" folders through
// their Contents/Info.plist. A desktop entry's declarations read as Info values: its MimeType= content types
// become one document type (LSItemContentTypes, with those types' extensions as CFBundleTypeExtensions) and
// its "x-scheme-handler/<scheme>" entries become CFBundleURLTypes. Quorvalen's own entry declares nothing:
// it reads as the types and schemes of Quorvalen's Info.plist. A Hidden entry, or one that is no
// application, is not installed and has no Info values.
class DesktopBundleReader final : public BundleReading
{
public:
    explicit DesktopBundleReader(
        std::shared_ptr<const PropertyListReading> plists,
        std::shared_ptr<const ContentTypeDatabase> types = MimeContentTypes::shared(),
        std::shared_ptr<DesktopEntryCache> entries = DesktopEntryCache::shared());

    std::optional<QVariantMap> infoDictionary(const QString& bundlePath) const override;
    std::optional<QString> displayName(const QString& bundlePath) const override;
    // A desktop entry's Icon in the current locale; a theme name loses a legacy ".png", ".svg" or ".xpm"
    // ending, as the desktops read it. An ".app" folder's CFBundleIconFile in Contents/Resources when that
    // file exists.
    std::optional<QString> iconName(const QString& bundlePath) const override;

private:
    std::optional<QVariantMap> desktopEntryInfo(const QString& path) const;
    // Info values declaring the content types (MIME names or identifiers) and the URL schemes.
    QVariantMap declaredInfo(const QStringList& declaredTypes, const QStringList& declaredSchemes) const;

    std::shared_ptr<const PropertyListReading> m_plists;
    std::shared_ptr<const ContentTypeDatabase> m_types;
    std::shared_ptr<DesktopEntryCache> m_entries;

    // Each entry's Info values, kept while its MimeType list and the type database stay as they were.
    struct Declared
    {
        QStringList mimeTypes;
        quint64 typesGeneration = 0;
        QVariantMap info;
    };
    mutable std::mutex m_mutex;
    mutable QHash<QString, Declared> m_declared;
};
