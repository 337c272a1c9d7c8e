#include "AppModel.h"

// Router mode's count of directly bound types, the browser slot, web routing and hand-back. The router-mode
// flag itself is an observed field (AppModel.cpp).

int AppModel::directlyBoundTypeCount() const
{
    return 0;
}

bool AppModel::holdsBrowserSlot() const
{
    return false;
}

void AppModel::setLinkRunner(const AppRef& /*app*/)
{}

void AppModel::setHTMLRunner(const AppRef& /*app*/)
{}

void AppModel::takeBrowserSlot()
{}

void AppModel::releaseBrowserSlot(const AppRef& /*app*/)
{}

void AppModel::handBackUnroutedTypes()
{}

void AppModel::openDefaultBrowserSettings()
{}
