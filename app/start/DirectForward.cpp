#include "DirectForward.h"

#include "AssocEnvironment.h"
#include "DesktopWorkspace.h"
#include "LinuxPlatform.h"
#include "OwnDesktopEntry.h"
#include "Signposts.h"

#include <QCoreApplication>
#include <QSet>

QList<QUrl> DirectForward::openWhatNeedsNoQuestion(const QList<QUrl>& urls, char* program)
{
    // A Qt Core application for as long as this takes; the shell builds the graphical one after it is gone.
    int argc = 1;
    char* argv[] = {program, nullptr};
    const QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvalen"));

    const auto proxy = OwnDesktopEntry::proxyApp();
    if (!proxy)
        return urls;
    const PlatformPorts ports = LinuxPlatform::ports();
    // The router reads routes, choosers and the web routing; the built-in categories play no part.
    const AssocEnvironment environment =
        AssocEnvironment::live(*proxy, std::nullopt, LinuxPlatform::standardDefaults(), ports);

    const Signposts::IntervalState forward = Signposts::beginInterval("Forward");
    const ProxyRouter::Plan plan = Signposts::interval("Forward plan", [&] {
        return environment.router().plan(urls, environment.webRoutingStore().load());
    });
    DesktopWorkspace workspace(ports.handlers, ports.bundles);
    QSet<QUrl> opened;
    for (const ProxyRouter::Group& group : plan.grouped) {
        if (workspace.open(group.urls, group.app.url))
            opened.unite(QSet<QUrl>(group.urls.cbegin(), group.urls.cend()));
    }
    Signposts::endInterval(forward);

    QList<QUrl> left;
    for (const QUrl& url : urls) {
        if (!opened.contains(url))
            left.append(url);
    }
    return left;
}
