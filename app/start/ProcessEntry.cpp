#include "ProcessEntry.h"

#include "CommandLine.h"
#include "CrashReporter.h"
#include "DirectForward.h"
#include "InstanceElection.h"
#include "OwnBundle.h"
#include "PlistReader.h"
#include "ShellModule.h"

#include <cstdio>

namespace {

// The launcher's activation token, read before the application object consumes it.
QString launcherToken()
{
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QString token = qEnvironmentVariable(name);
        if (!token.isEmpty())
            return token;
    }
    return {};
}

} // namespace

void ProcessEntry::startCrashReporter()
{
    CrashReporter::start([](CrashReporter::Options& options) {
        options.endpoint.clear();
        options.sendDefaultPersonalData = false;
        options.beforeBreadcrumb = CrashFilters::filterBreadcrumb;
        options.beforeSend = CrashFilters::filterEvent;
    });
}

int ProcessEntry::run(int argc, char** argv)
{
    startCrashReporter();
    const QString token = launcherToken();
    // Read as bytes before Qt sees them: file names need not be UTF-8, and an argument Qt would take for one
    // of its own options ("-style", "-display") is a file like any other.
    const CommandLine commandLine =
        CommandLine::parse(CommandLine::arguments(argc, argv), CommandLine::workingFolder());
    switch (commandLine.request) {
    case CommandLine::Request::run:
        break;
    case CommandLine::Request::help:
        std::fputs(CommandLine::usage().constData(), stdout);
        return 0;
    case CommandLine::Request::version:
        std::fputs(CommandLine::version().constData(), stdout);
        return 0;
    case CommandLine::Request::unknownOption:
        std::fprintf(stderr, "quorvalen: unknown option %s\n\n%s", commandLine.unknownOption.constData(),
                     CommandLine::usage().constData());
        return 2;
    }

    // Who runs is settled before the window system is reached: a start that hands its batch over ends here.
    const BundleInfo bundle = OwnBundle::install(PlistReader());
    OpenBatch batch{commandLine.urls, token};
    InstanceElection election(InstanceElection::runtimeFolder(), bundle.identifier);
    if (election.elect(batch) == InstanceElection::Outcome::handedOver)
        return 0;

    // What the command line names is forwarded, and this process forwards only; the shell gets what needs a
    // question, or nothing is shown at all.
    if (!batch.urls.isEmpty()) {
        batch.urls = DirectForward::openWhatNeedsNoQuestion(batch.urls, argv[0]);
        if (batch.urls.isEmpty())
            return 0;
    }
    return ShellModule::run(argv[0], batch, commandLine.hidesSetupWarnings, election);
}
