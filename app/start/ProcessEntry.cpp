#include "ProcessEntry.h"

#include "BundleInfo.h"
#include "CannotOpen.h"
#include "CommandLine.h"
#include "CrashReporter.h"
#include "DisplayReach.h"
#include "InstanceElection.h"
#include "Modules.h"
#include "ResourceBundle.h"

#include <QFile>
#include <QThread>

#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>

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

// Descriptors this process was started with, beyond the standard three, are not for the programs it opens
// files with: they are started without closing what they inherit.
void closeInheritedDescriptorsOnExec()
{
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (*end == '\0' && fd > 2 && fd != own)
            ::fcntl(int(fd), F_SETFD, ::fcntl(int(fd), F_GETFD) | FD_CLOEXEC);
    }
    ::closedir(folder);
}

// A start given something that nothing opens ends with status 1, as the desktop's own openers do, however
// the rest went.
int statusAfter(int status, const QByteArray& cannotOpen)
{
    return cannotOpen.isEmpty() || status != 0 ? status : 1;
}

// What a start with nothing to forward says on standard error when the running Quorvalen does not answer. The
// text is the catalogue's, read from its table alone: its formatter would load more libraries into every
// start.
QByteArray runningDoesNotAnswerLine()
{
    const QString text =
        ResourceBundle::module().localizedString(QStringLiteral("message.runningDoesNotAnswer"));
    return "quorvalen: " + text.toUtf8() + '\n';
}

} // namespace

void ProcessEntry::begin()
{
    QThread::currentThread();
    startCrashReporter();
}

void ProcessEntry::startCrashReporter()
{
    CrashReporter::start([](CrashReporter::Options& options) {
        options.endpoint.clear();
        options.sendDefaultPersonalData = false;
        options.beforeBreadcrumb = CrashFilters::filterBreadcrumb;
        options.beforeSend = CrashFilters::filterEvent;
    });
}

void ProcessEntry::endNow(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

int ProcessEntry::run(int argc, char** argv)
{
    begin();
    closeInheritedDescriptorsOnExec();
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

    // Who runs is settled with nothing but Qt Core loaded: a start that hands its batch over ends here. Every
    // build of Quorvalen meets at the socket named after its own identifier.
    OpenBatch batch{commandLine.urls, token};
    InstanceElection election(InstanceElection::runtimeFolder(), BundleInfo::builtInIdentifier());
    const InstanceElection::Outcome outcome = election.elect(batch);
    switch (outcome) {
    case InstanceElection::Outcome::handedOver:
        endNow();
    case InstanceElection::Outcome::handedOverNotAllOpened:
        // The running Quorvalen tells what it cannot open; this start ends as one that forwarded it would.
        endNow(1);
    case InstanceElection::Outcome::listening:
    case InstanceElection::Outcome::unanswered:
    case InstanceElection::Outcome::alone:
        break;
    }
    // When the running Quorvalen does not take the batch, this start never becomes a second interactive one
    // beside it: both would write the same settings and data, and it would take the running one's place once
    // that goes on. A start with files forwards them itself; one with nothing to forward says that the
    // running one does not answer, and ends.
    const bool runningDoesNotAnswer = outcome == InstanceElection::Outcome::unanswered;
    const bool onlyTells = runningDoesNotAnswer && batch.urls.isEmpty();

    // What the command line names is forwarded, and this process forwards only; the shell gets what needs a
    // question or must be told, or nothing is shown at all.
    QByteArray cannotOpen;
    QByteArray notStarted;
    bool needsAWindow = true;
    if (!batch.urls.isEmpty()) {
        const Modules::Forwarded forwarded = Modules::forwardWithoutQuestions(batch.urls);
        batch.urls = forwarded.left;
        if (batch.urls.isEmpty()) {
            election.leave();
            endNow();
        }
        cannotOpen = CannotOpen::sentences(forwarded.missing, forwarded.noApp);
        notStarted = CannotOpen::sentences({}, {}, forwarded.notStarted);
        needsAWindow = forwarded.needsAWindow();
    }
    // Something must be shown now; without a display Qt would abort. What was not opened is told here then.
    // With one, the shell tells it, and tries the apps that could not be started once more.
    if (!DisplayReach::canShowWindows()) {
        if (onlyTells) {
            std::fputs(runningDoesNotAnswerLine().constData(), stderr);
            return 1;
        }
        std::fputs(cannotOpen.constData(), stderr);
        std::fputs(notStarted.constData(), stderr);
        if (needsAWindow)
            std::fputs(DisplayReach::unreachableMessage().constData(), stderr);
        return 1;
    }
    // From here on, a display that goes away is no crash, whatever it makes Qt do.
    CrashReporter::treatLostDisplayAsNoCrash(DisplayReach::keptConnectionDescriptor(),
                                             DisplayReach::unreachableMessage(),
                                             QFile::encodeName(election.ownSocketPath()));
    if (onlyTells)
        return Modules::tellRunningDoesNotAnswer(argv[0], batch.activationToken);
    return statusAfter(
        Modules::runShell(argv[0], batch, commandLine.hidesSetupWarnings, election, runningDoesNotAnswer),
        cannotOpen);
}
