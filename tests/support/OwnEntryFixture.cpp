#include "OwnEntryFixture.h"

#include "OwnDesktopEntry.h"

ProxyApp OwnEntryFixture::install()
{
    const auto proxy = OwnDesktopEntry::proxyApp();
    if (!proxy)
        qFatal("Cannot register Quorvalen's desktop entry: %s", qPrintable(proxy.error()));
    return *proxy;
}
