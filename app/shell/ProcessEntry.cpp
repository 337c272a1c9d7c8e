/*
 * Takes a process from its first instruction to the end of its event loop. run() sets up the crash
 * client and the application object, then offers its batch of URLs to the instance channel; when
 * another instance takes it, the process returns 0 before a model or delegate is made. Otherwise
 * it collects ports, settings, alerts and panels into the delegate's services, with the model left
 * to a factory. Batches that later processes hand over reach the same delegate through the
 * channel's receiver until the loop ends.
 */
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
#include "JsonUserDefaults.h"
#include "LaunchServicesTypes.h"
#include "LinuxPlatform.h"
#include "LoginItem.h"
#include "MessageBoxAlerts.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "PlistReader.h"
#include "ReleaseNotes.h"
#include "Resources.h"
#include "ShellWindow.h"
#include "UTIResolver.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

namespace {

// The launcher's activation token, read before the application object consumes it.
QString launcherToken()
{
    // The first non-empty variable wins: with both set, XDG_ACTIVATION_TOKEN is used.
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QString token = qEnvironmentVariable(name);
        if (!token.isEmpty())
            return token;
    }
    return {};
}

ProxyApp ownProxy(const QStringList& declaredTypes)
{
    if (auto proxy = OwnDesktopEntry::proxyApp()) {
        proxy->declaredTypes = declaredTypes;
        return *proxy;
    }
    // Without a desktop entry Quorvalen cannot become a handler, but everything else still works.
    return ProxyApp{BundleInfo::main().identifier, QUrl(), declaredTypes};
}

QIcon applicationIcon()
{
    // The theme's icon comes first so that the desktop's icon set applies; a null icon means the
    // theme has none, and the bundled SVG is used.
    QIcon icon = QIcon::fromTheme(OwnDesktopEntry::bundleID);
    if (icon.isNull())
        icon = QIcon(
            Resources::path(QStringLiteral("icons/") + OwnDesktopEntry::bundleID + QStringLiteral(".svg")));
    return icon;
}

bool hasVisibleWindows()
{
    // Minimized windows do not count, so a session whose windows are all minimized reports none
    // visible.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* window) { return window->isVisible() && !window->isMinimized(); });
}

} // namespace

// run() calls this before anything else, so the filters are set before the environment is read and
// Qt starts.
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

    QApplication application(argc, argv);
    // Closing the last window must not end the event loop by itself; the delegate is told through
    // lastWindowClosed below.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Quorvalen"));
    QGuiApplication::setDesktopFileName(OwnDesktopEntry::bundleID);
    QApplication::setWindowIcon(applicationIcon());
    const BundleInfo bundle = OwnBundle::install(PlistReader());

    // Qt has already taken out the options it handles itself; mid(1) drops the program name.
    const QStringList arguments = QApplication::arguments().mid(1);
    const CommandLine commandLine = CommandLine::parse(arguments, QDir::currentPath());
    const OpenBatch batch{commandLine.urls, token};

    // Declared before `app` and `delegate`, so it outlives the delegate and stays valid for the
    // callback that captures it by reference.
    InstanceChannel channel(InstanceChannel::runtimeFolder(), bundle.identifier);
    if (channel.elect(batch) == InstanceChannel::Election::handedOver)
        return 0;

    auto app = std::make_shared<DesktopAppActions>([&channel] { channel.stopListening(); });
    // Kept under its concrete type as well as the interface, because the removal callback below
    // needs removeDomain().
    const auto settings =
        std::make_shared<JsonUserDefaults>(JsonUserDefaults::standardPath(BundleInfo::main().identifier));
    const std::shared_ptr<UserDefaults> defaults = settings;
    const auto groupsFile = ReleaseNotes::builtInGroupsFile();
    const PlatformPorts ports = LinuxPlatform::ports();
    const QStringList declaredTypes = BundleDeclarations::types(
        bundle, UTIResolver(std::make_shared<LaunchServicesTypes>(ports.contentTypes)));
    const AssocEnvironment environment =
        AssocEnvironment::live(ownProxy(declaredTypes), groupsFile, defaults, ports);
    // The model and forwarding put the same alerts and panels to the user.
    const auto alerts = std::make_shared<MessageBoxAlerts>();
    const auto panels = std::make_shared<FileDialogPanels>();
    AppDelegate::Services services;
    // Captures by value: the copies and shared pointers keep what the factory needs, whenever the
    // delegate calls it. The release notes are read only then, too.
    services.makeModel = [environment, groupsFile, declaredTypes, defaults, settings,
                          keychain = ports.keychain, bundle, app, alerts, panels] {
        AppModelServices seams;
        seams.defaults = defaults;
        seams.alerts = alerts;
        seams.panels = panels;
        seams.loginItem = std::make_shared<LoginItem>();
        seams.desktop = std::make_shared<ShellDesktopActions>(app);
        seams.remains = std::make_shared<AppRemains>(bundle.identifier, seams.loginItem, keychain,
                                                     [settings] { settings->removeDomain(); });
        return std::make_unique<AppModelShellAdapter>(std::make_unique<AppModel>(
            environment, groupsFile, declaredTypes, ReleaseNotes::read(ReleaseNotes::changelogFile()),
            SelectionStore(defaults), seams));
    };
    services.forwarder = std::make_shared<DispatcherForwarder>(
        environment, ProxyDispatcher::Seams{std::make_shared<DesktopWorkspace>(ports.handlers, ports.bundles),
                                            alerts, panels});
    services.scheduler = std::make_shared<EventLoopScheduler>();
    services.app = app;
    services.defaults = defaults;
    services.arguments = arguments;
    services.bundle = bundle;
    // Built once the services are filled in; a field set after this line might not reach it.
    AppDelegate delegate(services);

    // Set only now because the receiver uses the delegate. It captures it by reference, which
    // holds because listening stops before run() returns.
    channel.setReceiver([&delegate, app](const OpenBatch& handedOver) {
        // Returning false refuses the batch, so a process on its way out does not accept URLs it
        // may no longer open.
        if (app->isTerminating())
            return false;
        // A batch without URLs is a plain second launch, treated as a request to bring the
        // application back.
        if (handedOver.urls.isEmpty())
            delegate.applicationShouldHandleReopen(hasVisibleWindows());
        else
            delegate.open(handedOver);
        return true;
    });
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &delegate,
                     [&delegate] { delegate.lastWindowClosed(); });

    FirstPaintProbe probe;
    // Only the variable's presence counts; its value is not read.
    if (qEnvironmentVariableIsSet("QUORVALEN_EXIT_AFTER_FIRST_PAINT"))
        application.installEventFilter(&probe);

    delegate.applicationWillFinishLaunching();
    // What the command line names arrived before launching finished: this process forwards only.
    delegate.open(batch);
    delegate.applicationDidFinishLaunching();
    QApplication::exec();
    // Ends listening while the delegate still exists, so no receiver call can meet a destroyed
    // one.
    channel.stopListening();
    return 0;
}
