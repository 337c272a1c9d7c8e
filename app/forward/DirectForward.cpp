#include "DirectForward.h"

#include "AssocEnvironment.h"
#include "DesktopEntry.h"
#include "DesktopWorkspace.h"
#include "ForwardReads.h"
#include "LinuxPlatform.h"
#include "OwnDesktopEntry.h"
#include "ProcessEnd.h"
#include "Signposts.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>

namespace {

// A file left without an app because the app its type is routed to can no longer be started: its entry is
// gone, or the program the entry names is. Told as an app that could not be started, with why.
std::optional<DirectForward::Left::NotStarted> routedAppGone(const QUrl& url,
                                                             const AssocEnvironment& environment)
{
    const std::optional<TypeRef> type = environment.resolver().contentType(url);
    const std::optional<Route> route = type ? environment.routes()->route(type->identifier) : std::nullopt;
    if (!route || route->targetBundleID == environment.proxy().bundleID ||
        route->resolveTarget(*environment.registry()))
        return std::nullopt;
    const std::optional<DesktopEntry> entry = DesktopEntry::read(QFile::encodeName(route->targetPath));
    const QString name = entry && entry->name ? *entry->name : route->targetBundleID;
    const QStringList command = entry && entry->exec ? QProcess::splitCommand(*entry->exec) : QStringList();
    if (command.isEmpty())
        return DirectForward::Left::NotStarted{url, name, QStringLiteral("It is no longer installed.")};
    return DirectForward::Left::NotStarted{
        url, name, QStringLiteral("Its program \u201c%1\u201d is missing.").arg(command.first())};
}

} // namespace

DirectForward::Left DirectForward::openWhatNeedsNoQuestion(const QList<QUrl>& urls)
{
    PlatformPorts ports = LinuxPlatform::portsForOneTask();
    ForwardReads reads(ports, urls);

    // No application object: nothing here needs an event loop or the user's locale, and making one slows the
    // reads that run beside it. The name serves the settings' folders.
    QCoreApplication::setApplicationName(QStringLiteral("Quorvalen"));
    reads.waitForIndex();
    // The index watches nothing here: held still, it answers the rest of the forward as it has just read,
    // instead of looking at every file it read before each answer.
    std::shared_ptr<void> still = ports.handlers->holdStill();
    // Except while the first start in a home registers Quorvalen's entry, which it must see appear.
    if (!ports.handlers->applicationLocation(OwnDesktopEntry::bundleID))
        still.reset();
    const auto proxy = OwnDesktopEntry::proxyApp(*ports.handlers);
    if (!proxy)
        return {urls, {}, {}, {}};
    if (!still)
        still = ports.handlers->holdStill();
    // The router reads routes, choosers and the web routing; the built-in categories play no part. The
    // settings are read once the bundle that names them is in.
    const IntegrityKey integrityKey = reads.key();
    auto environment = std::make_unique<AssocEnvironment>(
        AssocEnvironment::live(*proxy, std::nullopt, LinuxPlatform::standardDefaults(), ports, integrityKey));

    reads.waitForFileTypes();
    const Signposts::IntervalState forward = Signposts::beginInterval("Forward");
    const ProxyRouter::Plan plan = Signposts::interval("Forward plan", [&] {
        return environment->router().plan(urls, environment->webRoutingStore().load());
    });
    DesktopWorkspace workspace(ports.handlers, ports.bundles);
    reads.waitForApplicationsFolders();
    QSet<QUrl> opened;
    Left left{{}, plan.missing, plan.noApp, {}};
    for (const ProxyRouter::Group& group : plan.grouped) {
        const auto started = workspace.open(group.urls, group.app.url);
        if (started) {
            opened.unite(QSet<QUrl>(group.urls.cbegin(), group.urls.cend()));
            continue;
        }
        for (const QUrl& url : group.urls)
            left.notStarted.append({url, group.app.name, started.error()});
    }
    Signposts::endInterval(forward);
    for (const QUrl& url : plan.unroutable) {
        if (auto gone = routedAppGone(url, *environment))
            left.notStarted.append(*gone);
    }

    for (const QUrl& url : urls) {
        if (!opened.contains(url))
            left.urls.append(url);
    }
    if (left.urls.isEmpty()) {
        // The process ends next, without taking apart the indexes and stores it read: that would cost more
        // than the forward itself.
        (void)environment.release();
        ProcessEnd::prepare();
    }
    return left;
}
