#include "DirectForward.h"

#include "AssocEnvironment.h"
#include "DesktopWorkspace.h"
#include "FileTypesReadAhead.h"
#include "LinuxPlatform.h"
#include "MimeContentTypes.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "PlistReader.h"
#include "ProcessEnd.h"
#include "Signposts.h"

#include <QCoreApplication>
#include <QSet>

#include <future>
#include <thread>

QList<QUrl> DirectForward::openWhatNeedsNoQuestion(const QList<QUrl>& urls)
{
    // Four cold reads stand between this start and the launch, and none needs another: the handler index
    // (for Quorvalen's own entry and the plan), the integrity key (the keychain may take a round trip), the
    // type of each file in the plan (with the MIME database's tables) and the applications folders as GIO
    // sees them (for the launch). Each runs on a thread of its own. The index's starts first: everything
    // after it waits for the index, and a thread takes a while to start running.
    PlatformPorts ports = LinuxPlatform::portsForOneTask();
    const auto fileTypes = std::make_shared<FileTypesReadAhead>(ports.contentTypes);
    ports.contentTypes = fileTypes;
    auto indexed = std::async(std::launch::async,
                              [&] { return ports.handlers->applicationLocation(OwnDesktopEntry::bundleID); });
    // The key's name and place come from the bundle: its thread reads the bundle itself. Nothing else reads
    // the bundle before the key is in.
    std::promise<IntegrityKey> keyPromise;
    std::future<IntegrityKey> key = keyPromise.get_future();
    const std::jthread keying([&ports, &keyPromise] {
        try {
            OwnBundle::install(PlistReader());
            keyPromise.set_value(AssocEnvironment::liveKey(ports));
        } catch (...) {
            keyPromise.set_exception(std::current_exception());
        }
        // With the key in, the thread sets up what the launch asks for first.
        DesktopWorkspace::connectSessionBus();
    });
    auto launching = std::async(std::launch::async, DesktopWorkspace::prepareToOpen);
    auto typing = std::async(std::launch::async, [&fileTypes, &urls] {
        MimeContentTypes::prepareForFiles();
        fileTypes->readAhead(urls);
    });

    // No application object: nothing here needs an event loop or the user's locale, and making one slows the
    // reads that run beside it. The name serves the settings' folders.
    QCoreApplication::setApplicationName(QStringLiteral("Quorvalen"));
    indexed.wait();
    // The index watches nothing here: held still, it answers the rest of the forward as it has just read,
    // instead of looking at every file it read before each answer.
    const std::shared_ptr<void> still = ports.handlers->holdStill();
    const auto proxy = OwnDesktopEntry::proxyApp(*ports.handlers);
    if (!proxy)
        return urls;
    // The router reads routes, choosers and the web routing; the built-in categories play no part. The
    // settings are read once the bundle that names them is in.
    const IntegrityKey integrityKey = key.get();
    auto environment = std::make_unique<AssocEnvironment>(
        AssocEnvironment::live(*proxy, std::nullopt, LinuxPlatform::standardDefaults(), ports, integrityKey));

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
        ProcessEnd::prepare();
    }
    return left;
}
