/*
 * Registers the desktop entry, ending the run if that fails, then fills in the declared types by
 * resolving the bundle's declarations against the shared MIME types, and returns the result as a
 * copy.
 */
#include "OwnEntryFixture.h"

#include "BundleDeclarations.h"
#include "LaunchServicesTypes.h"
#include "MimeContentTypes.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "PlistReader.h"
#include "UTIResolver.h"

ProxyApp OwnEntryFixture::install()
{
    auto proxy = OwnDesktopEntry::proxyApp();
    if (!proxy)
        qFatal("Cannot register Quorvalen's desktop entry: %s", qPrintable(proxy.error()));
    proxy->declaredTypes = BundleDeclarations::types(
        OwnBundle::load(PlistReader()),
        UTIResolver(std::make_shared<LaunchServicesTypes>(MimeContentTypes::shared())));
    return *proxy;
}
