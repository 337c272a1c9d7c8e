#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// What the desktop knows of an application bundle at a location: a desktop entry, or an ".app" folder with
// Contents/Info.plist.
class BundleReading
{
public:
    virtual ~BundleReading() = default;

    // The bundle's Info values, in the keys an Info.plist uses.
    virtual std::optional<QVariantMap> infoDictionary(const QString& bundlePath) const = 0;
    // A desktop entry's Name in the current locale; none for anything else.
    virtual std::optional<QString> displayName(const QString& bundlePath) const = 0;
    // The icon the bundle names: a desktop entry's Icon (a theme name or an absolute path), an ".app"
    // folder's icon file; none when it names none. Readers that know no icons keep this default.
    virtual std::optional<QString> iconName(const QString& bundlePath) const;

    // The reader that naming an application at a location uses. The platform installs its own at start-up;
    // without one, names come from the path alone.
    static void install(std::shared_ptr<const BundleReading> reader);
    static std::shared_ptr<const BundleReading> installed();

protected:
    BundleReading() = default;
    BundleReading(const BundleReading&) = default;
    BundleReading& operator=(const BundleReading&) = default;
};
