/*
 * Runs the windowed stage of a process from the values in ShellStart: the activation token, the
 * URLs and an already listening socket. It builds the application object, then the settings,
 * ports, icons, alerts and panels, and hands them to the delegate as services, with the model left
 * to a factory. The delegate opens the start's own batch between its two launch steps; later
 * batches come through the channel, and each is answered with a verdict. After the event loop the
 * exit code tells whether a process that only forwarded left something unopened.
 */
#include "ShellMain.h"

#include "AppCopy.h"
#include "AppDelegate.h"
#include "AppIconCache.h"
#include "AppModelShellAdapter.h"
#include "AppRemains.h"
#include "BundleDeclarations.h"
#include "CommandLine.h"
#include "DesktopAppActions.h"
#include "DesktopWorkspace.h"
#include "DispatcherForwarder.h"
#include "FileDialogPanels.h"
#include "FirstPaintProbe.h"
#include "InstalledAppScanner.h"
#include "InstalledApplications.h"
#include "InstanceChannel.h"
#include "JsonUserDefaults.h"
#include "LaunchServicesTypes.h"
#include "LinuxPlatform.h"
#include "LoginItem.h"
#include "LostDisplayGuard.h"
#include "MessageBoxAlerts.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "PlistReader.h"
#include "ReleaseNotes.h"
#include "Resources.h"
#include "ShellStart.h"
#include "ShellWindow.h"
#include "UTIResolver.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>

namespace {

// The declared types are filled in on both paths; without a desktop entry the proxy has an empty
// URL.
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
    // A null icon means the theme has none under this id; the bundled SVG is then used.
    QIcon icon = QIcon::fromTheme(OwnDesktopEntry::bundleID);
    if (icon.isNull())
        icon = QIcon(
            Resources::path(QStringLiteral("icons/") + OwnDesktopEntry::bundleID + QStringLiteral(".svg")));
    return icon;
}

bool hasVisibleWindows()
{
    // A minimized window counts as not visible here, so reopening is reported as having no visible
    // windows.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* window) { return window->isVisible() && !window->isMinimized(); });
}

} // namespace

int ShellMain::run(const ShellStart& start)
{
    // QApplication keeps references to argc and argv, so both have to live as long as it does.
    // Only the program name is passed; the rest of the command line arrives through `start`.
    int argc = 1;
    char* argv[] = {const_cast<char*>(start.program), nullptr};
    // The display the start found may have gone away since.
    LostDisplayGuard lostDisplay(start.socketPath);
    QApplication application(argc, argv);
    // Reached only when the constructor has returned, since Qt ends the process when it cannot
    // connect to a display.
    lostDisplay.connected();
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Quorvalen"));
    QGuiApplication::setDesktopFileName(OwnDesktopEntry::bundleID);
    QApplication::setWindowIcon(applicationIcon());
    // With nothing to open, the alert is all this process can do, and it ends with 1. With URLs it
    // carries on and forwards them itself, and the delegate learns of the silent instance through
    // services.runningDoesNotAnswer. The alert needs the application object, so the check cannot
    // come earlier.
    if (start.runningDoesNotAnswer && start.urlCount == 0) {
        DesktopAppActions().runAlert(QStringLiteral("Quorvalen"), AppCopy::Message::runningDoesNotAnswer(),
                                     AppCopy::Common::ok());
        return 1;
    }
    // This module's own copy of the bundle, the platform and everything else below it.
    const BundleInfo bundle = OwnBundle::install(PlistReader());
    OpenBatch batch;
    batch.activationToken = QString::fromUtf8(start.activationToken);
    // StrictMode leaves a malformed URL invalid instead of letting Qt correct it into a different
    // one.
    for (int i = 0; i < start.urlCount; ++i)
        batch.urls.append(QUrl(QString::fromLatin1(start.urls[i]), QUrl::StrictMode));
    // Takes over the listening socket, so there is no election here. Declared before `app` and
    // `delegate`, whose callbacks rely on it.
    InstanceChannel channel(start.listeningSocket, QFile::decodeName(start.socketPath));

    auto app = std::make_shared<DesktopAppActions>([&channel] { channel.stopListening(); });
    // The concrete type is kept for removeDomain() in the removal callback; everything else gets
    // the interface below.
    const auto settings =
        std::make_shared<JsonUserDefaults>(JsonUserDefaults::standardPath(BundleInfo::main().identifier));
    const std::shared_ptr<UserDefaults> defaults = settings;
    const auto groupsFile = ReleaseNotes::builtInGroupsFile();
    const PlatformPorts ports = LinuxPlatform::ports();
    const QStringList declaredTypes = BundleDeclarations::types(
        bundle, UTIResolver(std::make_shared<LaunchServicesTypes>(ports.contentTypes)));
    const AssocEnvironment environment =
        AssocEnvironment::live(ownProxy(declaredTypes), groupsFile, defaults, ports);
    // Every window shows the icons the applications' desktop entries name.
    const auto workspace = std::make_shared<DesktopWorkspace>(ports.handlers, ports.bundles);
    AppIconCache::installDesktop(workspace);
    // The model and forwarding put the same alerts and panels to the user.
    const auto alerts = std::make_shared<MessageBoxAlerts>();
    // The applications are listed when the panels ask for them, not during start-up. The lambda
    // owns its InstalledApplications, so it does not depend on this function's locals.
    const auto panels = std::make_shared<FileDialogPanels>(
        [installed = InstalledApplications(environment.registry(), environment.proxy().bundleID,
                                           InstalledAppScanner::defaultSearchPaths())] {
            return installed.list();
        });
    AppDelegate::Services services;
    // Captures by value, so the factory holds what it needs whenever the delegate calls it; the
    // model and the release notes are not loaded before that.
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
    // Kept in a variable of its own because the exit code asks it, after the loop, whether
    // something was left unopened.
    const auto forwarder =
        std::make_shared<DispatcherForwarder>(environment, ProxyDispatcher::Seams{workspace, alerts, panels});
    services.forwarder = forwarder;
    services.scheduler = std::make_shared<EventLoopScheduler>();
    services.app = app;
    services.defaults = defaults;
    // The one command line option passed on to the delegate; otherwise its argument list stays
    // empty.
    if (start.hidesSetupWarnings)
        services.arguments = {QString::fromLatin1(CommandLine::noSetupWarningsFlag)};
    services.bundle = bundle;
    services.runningDoesNotAnswer = start.runningDoesNotAnswer;
    AppDelegate delegate(services);

    // The result is given through `answer` rather than returned, because opening a batch may
    // finish after this call.
    channel.setReceiver([&delegate, app](const OpenBatch& handedOver, const InstanceChannel::Answer& answer) {
        using Verdict = InstanceChannel::Verdict;
        // A process that is ending declines, so the sender knows its batch was not taken.
        if (app->isTerminating())
            return answer(Verdict::declined);
        // No URLs means a plain second launch: the application is brought back and there is
        // nothing that could fail to open.
        if (handedOver.urls.isEmpty()) {
            delegate.applicationShouldHandleReopen(hasVisibleWindows());
            return answer(Verdict::opensEverything);
        }
        // The verdict once the apps that need no question have been started, before anything is told.
        delegate.open(handedOver, [answer](bool allOpened) {
            answer(allOpened ? Verdict::opensEverything : Verdict::cannotOpenSome);
        });
    });
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &delegate,
                     [&delegate] { delegate.lastWindowClosed(); });

    FirstPaintProbe probe;
    // Only the variable's presence counts; its value is not read.
    if (qEnvironmentVariableIsSet("QUORVALEN_EXIT_AFTER_FIRST_PAINT"))
        application.installEventFilter(&probe);

    // The delegate's start-up order is fixed: first this call, then the batch, then
    // applicationDidFinishLaunching, and only then the event loop.
    delegate.applicationWillFinishLaunching();
    // What the command line names arrived before launching finished: this process forwards only.
    delegate.open(batch);
    delegate.applicationDidFinishLaunching();
    QApplication::exec();
    // Listening stops while the delegate still exists, because the receiver holds a reference to
    // it.
    channel.stopListening();
    // A process that only forwarded ends as the desktop's own openers do when something was not opened.
    return !delegate.isASession() && forwarder->leftSomethingUnopened() ? 1 : 0;
}
