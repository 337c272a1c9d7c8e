// The forwarding benchmark's look inside a forward-only start: the calls the program makes to forward the
// files named on its command line, in the same order, each followed by the moment it ended (nanoseconds of
// the real-time clock) on standard output as "<step> <ns>". Steps: "main" (the process is running),
// "application" (the application object with its name and icon), "election" (bundle, command line and the
// single-instance election), "environment" (Quorvalen's own entry and the live environment with the integrity
// key), "plan" (the router with the choosers and web routing read now, and its plan), "launch" (the workspace
// has started the routed app).
#include "AssocEnvironment.h"
#include "BundleInfo.h"
#include "CommandLine.h"
#include "DesktopWorkspace.h"
#include "InstanceElection.h"
#include "JsonUserDefaults.h"
#include "LinuxPlatform.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "PlistReader.h"
#include "ReleaseNotes.h"
#include "Resources.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <ctime>

namespace {

long long nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void mark(const char* step)
{
    std::printf("%s %lld\n", step, nowNs());
}

} // namespace

int main(int argc, char** argv)
{
    mark("main");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Quorvalen"));
    QGuiApplication::setDesktopFileName(OwnDesktopEntry::bundleID);
    QIcon icon = QIcon::fromTheme(OwnDesktopEntry::bundleID);
    if (icon.isNull())
        icon = QIcon(
            Resources::path(QStringLiteral("icons/") + OwnDesktopEntry::bundleID + QStringLiteral(".svg")));
    QApplication::setWindowIcon(icon);
    mark("application");

    const BundleInfo bundle = OwnBundle::install(PlistReader());
    const CommandLine commandLine =
        CommandLine::parse(CommandLine::arguments(argc, argv), CommandLine::workingFolder());
    InstanceElection election(InstanceElection::runtimeFolder(), bundle.identifier);
    if (election.elect(OpenBatch{commandLine.urls, {}}) == InstanceElection::Outcome::handedOver)
        return 2; // another Quorvalen runs: the steps would not be this process's
    mark("election");

    const auto proxy = OwnDesktopEntry::proxyApp();
    if (!proxy)
        return 1;
    const auto defaults =
        std::make_shared<JsonUserDefaults>(JsonUserDefaults::standardPath(BundleInfo::main().identifier));
    const PlatformPorts ports = LinuxPlatform::ports();
    const AssocEnvironment environment =
        AssocEnvironment::live(*proxy, ReleaseNotes::builtInGroupsFile(), defaults, ports);
    mark("environment");

    const ProxyRouter::Plan plan =
        environment.router().plan(commandLine.urls, environment.webRoutingStore().load());
    mark("plan");

    DesktopWorkspace workspace(ports.handlers, ports.bundles);
    for (const ProxyRouter::Group& group : plan.grouped) {
        if (!workspace.open(group.urls, group.app.url))
            return 1;
    }
    mark("launch");
    return plan.grouped.isEmpty() ? 1 : 0;
}
