// The forwarding benchmark's look inside a forward-only start: the calls the program makes to forward the
// files named on its command line, in the same order, each followed by the moment it ended (nanoseconds of
// the real-time clock) on standard output as "<step> <ns>". Steps: "main" (the process is running), "command
// line" (the crash client and the arguments), "election" (the single-instance election), "reads" (the
// bundle and the integrity key, GIO's applications folders and the handler index started on threads of their
// own; like the program, it makes no application object), "environment" (Quorvalen's own entry, the settings
// and the live environment), "plan" (the router with the choosers and web routing read now, and its plan),
// "launch" (the workspace has started the routed app). Like the program, it loads nothing of the window
// system, begins with the program's own first calls and ends as a forward that opened everything ends.
#include "AssocEnvironment.h"
#include "BundleInfo.h"
#include "CommandLine.h"
#include "DesktopWorkspace.h"
#include "ForwardReads.h"
#include "InstanceElection.h"
#include "LinuxPlatform.h"
#include "OwnDesktopEntry.h"
#include "ProcessEnd.h"
#include "ProcessEntry.h"

#include <QCoreApplication>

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

// Ends as the program ends a forward: the socket won at the election given up, the process gone at once.
[[noreturn]] void end(InstanceElection& election, int status)
{
    election.leave();
    ProcessEntry::endNow(status);
}

} // namespace

int main(int argc, char** argv)
{
    mark("main");
    ProcessEntry::begin();
    const CommandLine commandLine =
        CommandLine::parse(CommandLine::arguments(argc, argv), CommandLine::workingFolder());
    mark("command line");

    InstanceElection election(InstanceElection::runtimeFolder(), BundleInfo::builtInIdentifier());
    if (election.elect(OpenBatch{commandLine.urls, {}}) != InstanceElection::Outcome::listening)
        ProcessEntry::endNow(2); // another Quorvalen runs: the steps would not be this process's
    mark("election");

    PlatformPorts ports = LinuxPlatform::portsForOneTask();
    ForwardReads reads(ports, commandLine.urls);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvalen"));
    mark("reads");

    reads.waitForIndex();
    const std::shared_ptr<void> still = ports.handlers->holdStill();
    const auto proxy = OwnDesktopEntry::proxyApp(*ports.handlers);
    if (!proxy)
        end(election, 1);
    const IntegrityKey integrityKey = reads.key();
    const AssocEnvironment environment =
        AssocEnvironment::live(*proxy, std::nullopt, LinuxPlatform::standardDefaults(), ports, integrityKey);
    mark("environment");

    reads.waitForFileTypes();
    const ProxyRouter::Plan plan =
        environment.router().plan(commandLine.urls, environment.webRoutingStore().load());
    mark("plan");

    DesktopWorkspace workspace(ports.handlers, ports.bundles);
    reads.waitForApplicationsFolders();
    for (const ProxyRouter::Group& group : plan.grouped) {
        if (!workspace.open(group.urls, group.app.url))
            end(election, 1);
    }
    mark("launch");
    if (plan.grouped.isEmpty())
        end(election, 1);
    ProcessEnd::prepare();
    end(election, 0);
}
