/*
 * Lays the Info.plist values over the current main bundle; install() also stores the result
 * process-wide.
 */
#include "OwnBundle.h"

#include "Resources.h"
#include "ports/PropertyListReading.h"

BundleInfo OwnBundle::load(const PropertyListReading& reader)
{
    BundleInfo bundle = BundleInfo::main();
    const auto plist = reader.readFile(Resources::path(QStringLiteral("Info.plist")));
    if (!plist || plist->typeId() != QMetaType::QVariantMap)
        return bundle;
    bundle.info = plist->toMap();
    const QString identifier = bundle.info.value(QStringLiteral("CFBundleIdentifier")).toString();
    // A missing or empty identifier keeps the one from BundleInfo::main(), though the other Info
    // values are still taken.
    if (!identifier.isEmpty())
        bundle.identifier = identifier;
    return bundle;
}

BundleInfo OwnBundle::install(const PropertyListReading& reader)
{
    BundleInfo bundle = load(reader);
    BundleInfo::setMain(bundle);
    return bundle;
}
