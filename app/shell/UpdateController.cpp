#include "UpdateController.h"

#include <QFileInfo>

void UpdateController::start(const BundleInfo& bundle)
{
    if (m_hasController)
        return;
    if (QFileInfo(bundle.bundlePath).suffix() != QLatin1String("app"))
        return;
    if (bundle.value(feedKey).toString().isEmpty())
        return;
    // No updater ships with the Linux build: a bundle that names a feed has nothing to start either.
}

void UpdateController::checkForUpdates()
{
    // There is never a started updater to ask.
}
