#pragma once

#include "ports/BundleReading.h"

#include <memory>

class PropertyListReading;

// Reads application bundles on Linux: desktop entries through GLib's key-file parser, ".app" folders through
// their Contents/Info.plist.
class DesktopBundleReader final : public BundleReading
{
public:
    explicit DesktopBundleReader(std::shared_ptr<const PropertyListReading> plists);

    std::optional<QVariantMap> infoDictionary(const QString& bundlePath) const override;
    std::optional<QString> displayName(const QString& bundlePath) const override;

private:
    std::shared_ptr<const PropertyListReading> m_plists;
};
