#include "DirectForward.h"

#include "AssocEnvironment.h"
#include "DesktopWorkspace.h"
#include "LinuxPlatform.h"
#include "MimeContentTypes.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "PlistReader.h"
#include "Signposts.h"

#include <QCoreApplication>
#include <QSet>

#include <future>

QList<QUrl> DirectForward::openWhatNeedsNoQuestion(const QList<QUrl>& urls, char* program)
{
    // Four cold reads stand between this start and the launch, and none needs another: the applications
    // folders as GIO sees them (for the launch), the handler index (for Quorvalen's own entry and the plan),
    // the MIME database's tables (for the type of each file in the plan) and the integrity key (the keychain
    // may take a round trip). Each runs on a thread of its own.
    auto launching = std::async(std::launch::async, DesktopWorkspace::prepareToOpen);
    auto typing = std::async(std::launch::async, MimeContentTypes::prepareForFiles);
    const PlatformPorts ports = LinuxPlatform::portsForOneTask();
    auto indexed = std::async(std::launch::async,
                              [&] { return ports.handlers->applicationLocation(OwnDesktopEntry::bundleID); });
    // The key's place comes from the bundle and the settings, which need no application object: the
    // keychain's round trip starts before it is made.
    OwnBundle::install(PlistReader());
    const std::shared_ptr<UserDefaults> defaults = LinuxPlatform::standardDefaults();
    auto key = std::async(std::launch::async, [&] { return AssocEnvironment::liveKey(defaults, ports); });

    // A Qt Core application for as long as this takes; the shell builds the graphical one after it is gone.
    // It keeps the arguments it was made with.
    static int argc = 1;
    static char* argv[] = {program, nullptr};
    auto application = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvalen"));
    indexed.wait();
    // The index watches nothing here: held still, it answers the rest of the forward as it has just read,
    // instead of looking at every file it read before each answer.
    const std::shared_ptr<void> still = ports.handlers->holdStill();
    const auto proxy = OwnDesktopEntry::proxyApp(*ports.handlers);
    if (!proxy)
        return urls;
    // The router reads routes, choosers and the web routing; the built-in categories play no part.
    auto environment = std::make_unique<AssocEnvironment>(
        AssocEnvironment::live(*proxy, std::nullopt, defaults, ports, key.get()));

    typing.wait();
    const Signposts::IntervalState forward = Signposts::beginInterval("Forward");
    const ProxyRouter::Plan plan = Signposts::interval("Forward plan", [&] {
        return environment->router().plan(urls, environment->webRoutingStore().load());
    });
    DesktopWorkspace workspace(ports.handlers, ports.bundles);
    launching.wait();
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
    if (left.isEmpty()) {
        // The process ends next, without taking apart the indexes and stores it read: that would cost more
        // than the forward itself.
        (void)environment.release();
        (void)application.release();
    }
    return left;
}
