#include "ProcessEntry.h"

#include "AppDelegate.h"
#include "AppModelShellAdapter.h"
#include "AppRemains.h"
#include "BundleDeclarations.h"
#include "CommandLine.h"
#include "CrashReporter.h"
#include "DesktopAppActions.h"
#include "DesktopWorkspace.h"
#include "DispatcherForwarder.h"
#include "FileDialogPanels.h"
#include "FirstPaintProbe.h"
#include "InstanceChannel.h"
#include "InstanceElection.h"
#include "JsonUserDefaults.h"
#include "LinuxPlatform.h"
#include "LoginItem.h"
#include "MessageBoxAlerts.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "PlistReader.h"
#include "ReleaseNotes.h"
#include "Resources.h"
#include "ShellWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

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

ProxyApp ownProxy()
{
    if (auto proxy = OwnDesktopEntry::proxyApp())
        return *proxy;
    // Without a desktop entry Quorvalen cannot become a handler, but everything else still works.
    return ProxyApp{BundleInfo::main().identifier, QUrl()};
}

QIcon applicationIcon()
{
    QIcon icon = QIcon::fromTheme(OwnDesktopEntry::bundleID);
    if (icon.isNull())
        icon = QIcon(
            Resources::path(QStringLiteral("icons/") + OwnDesktopEntry::bundleID + QStringLiteral(".svg")));
    return icon;
}

bool hasVisibleWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* window) { return window->isVisible() && !window->isMinimized(); });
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
    const OpenBatch batch{commandLine.urls, token};
    InstanceElection election(InstanceElection::runtimeFolder(), bundle.identifier);
    if (election.elect(batch) == InstanceElection::Outcome::handedOver)
        return 0;

    int applicationArguments = std::min(argc, 1);
    QApplication application(applicationArguments, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Quorvalen"));
    QGuiApplication::setDesktopFileName(OwnDesktopEntry::bundleID);
    QApplication::setWindowIcon(applicationIcon());
    InstanceChannel channel(election.takeListeningSocket(), election.ownSocketPath());

    auto app = std::make_shared<DesktopAppActions>([&channel] { channel.stopListening(); });
    const auto settings =
        std::make_shared<JsonUserDefaults>(JsonUserDefaults::standardPath(BundleInfo::main().identifier));
    const std::shared_ptr<UserDefaults> defaults = settings;
    const auto groupsFile = ReleaseNotes::builtInGroupsFile();
    const PlatformPorts ports = LinuxPlatform::ports();
    const AssocEnvironment environment = AssocEnvironment::live(ownProxy(), groupsFile, defaults, ports);
    // The model and forwarding put the same alerts and panels to the user.
    const auto alerts = std::make_shared<MessageBoxAlerts>();
    const auto panels = std::make_shared<FileDialogPanels>();
    AppDelegate::Services services;
    services.makeModel = [environment, groupsFile, defaults, settings, keychain = ports.keychain, bundle, app,
                          alerts, panels] {
        AppModelServices seams;
        seams.defaults = defaults;
        seams.alerts = alerts;
        seams.panels = panels;
        seams.loginItem = std::make_shared<LoginItem>();
        seams.desktop = std::make_shared<ShellDesktopActions>(app);
        seams.remains = std::make_shared<AppRemains>(bundle.identifier, seams.loginItem, keychain,
                                                     [settings] { settings->removeDomain(); });
        return std::make_unique<AppModelShellAdapter>(std::make_unique<AppModel>(
            environment, groupsFile, BundleDeclarations::types(bundle, environment.resolver()),
            ReleaseNotes::read(ReleaseNotes::changelogFile()), SelectionStore(defaults), seams));
    };
    services.forwarder = std::make_shared<DispatcherForwarder>(
        environment, ProxyDispatcher::Seams{std::make_shared<DesktopWorkspace>(ports.handlers, ports.bundles),
                                            alerts, panels});
    services.scheduler = std::make_shared<EventLoopScheduler>();
    services.app = app;
    services.defaults = defaults;
    if (commandLine.hidesSetupWarnings)
        services.arguments = {QString::fromLatin1(CommandLine::noSetupWarningsFlag)};
    services.bundle = bundle;
    AppDelegate delegate(services);

    channel.setReceiver([&delegate, app](const OpenBatch& handedOver) {
        if (app->isTerminating())
            return false;
        if (handedOver.urls.isEmpty())
            delegate.applicationShouldHandleReopen(hasVisibleWindows());
        else
            delegate.open(handedOver);
        return true;
    });
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &delegate,
                     [&delegate] { delegate.lastWindowClosed(); });

    FirstPaintProbe probe;
    if (qEnvironmentVariableIsSet("QUORVALEN_EXIT_AFTER_FIRST_PAINT"))
        application.installEventFilter(&probe);

    delegate.applicationWillFinishLaunching();
    // What the command line names arrived before launching finished: this process forwards only.
    delegate.open(batch);
    delegate.applicationDidFinishLaunching();
    QApplication::exec();
    channel.stopListening();
    return 0;
}
