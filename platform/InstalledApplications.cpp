#include "InstalledApplications.h"

#include "DesktopEntryCache.h"
#include "HandlerRegistry.h"
#include "InstalledAppScanner.h"

#include <QFile>

InstalledApplications::InstalledApplications(std::shared_ptr<const HandlerRegistry> registry,
                                             QString ownBundleID, QStringList searchPaths)
    : m_registry(std::move(registry))
    , m_ownBundleID(std::move(ownBundleID))
    , m_searchPaths(std::move(searchPaths))
{}

QList<AppRef> InstalledApplications::list() const
{
    // The walk alone is wanted: no bundle is read for what it declares.
    const InstalledAppScanner scanner(m_searchPaths, InstalledAppScanner::defaultMaxDepth, nullptr);
    const auto entries = DesktopEntryCache::shared();
    QList<AppRef> apps;
    for (const QString& bundle : scanner.installedBundles()) {
        if (bundle.endsWith(QLatin1String(".desktop"))) {
            // Helpers that only open things (NoDisplay=true) are not in the menus, nor here.
            const auto entry = entries->entry(QFile::encodeName(bundle));
            if (!entry || entry->noDisplay)
                continue;
        }
        const std::optional<AppRef> app = m_registry->applicationAt(QUrl::fromLocalFile(bundle));
        if (app && app->bundleID != m_ownBundleID)
            apps.append(*app);
    }
    return byName(apps);
}
