/*
 * Carries the process from launch to quit and links the forwarder, the shell model and the
 * windows. A batch given to open() is counted and dispatched; the forwarder's callbacks come back
 * to reveal(), which opens the main window on a target, and to forwardFinished(), which settles
 * whether the process goes on. The main and settings windows are shown only after becomeASession()
 * has succeeded, which wires the model's callbacks once. lastWindowClosed() and forwardFinished()
 * share the pending count, so a quit held back by the first is completed by the second.
 */
#include "AppDelegate.h"

#include "AboutView.h"
#include "AppCopy.h"
#include "AppModelShellAdapter.h"
#include "LaunchOffers.h"
#include "MainMenu.h"
#include "MainSplitViewController.h"
#include "MainToolbar.h"
#include "MenuBarController.h"
#include "SavedFrame.h"
#include "ScreenFit.h"
#include "ShellWindow.h"
#include "UserDefaults.h"
#include "WindowTitle.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr QSize mainContentSize(940, 620);
constexpr QSize mainMinimumContentSize(820, 612);
constexpr QSize mainFallbackContentSize(980, 712);
constexpr QSize settingsContentSize(520, 420);

bool restoresPosition()
{
    // Wayland lets no client place its own windows.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void centre(QWidget& window)
{
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Centres the frame rather than the content, because move() on a top-level window places the
    // frame's corner.
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

// A callback that holds the delegate weakly and does nothing once it is gone.
template<class Body>
auto weakly(AppDelegate* delegate, Body body)
{
    // The body gets the delegate as its first argument, so it needs no captured `this` that could
    // outlive the object.
    return [self = QPointer<AppDelegate>(delegate), body](auto&&... arguments) {
        if (AppDelegate* alive = self.data())
            body(*alive, std::forward<decltype(arguments)>(arguments)...);
    };
}

} // namespace

AppDelegate::AppDelegate(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    m_frameSave.setSingleShot(true);
    m_frameSave.setInterval(400);
    connect(&m_frameSave, &QTimer::timeout, this, &AppDelegate::saveFrame);
}

AppDelegate::~AppDelegate()
{
    // Members are destroyed in reverse order of declaration, which would take m_model before the
    // menu-bar controller and the toolbar built over it; they are therefore released here first.
    // The windows are held by QPointer, which owns nothing, so they need an explicit delete; a
    // null one is harmless.
    m_frameSave.stop();
    m_menuBar.reset();
    m_mainToolbar.reset();
    delete m_window.data();
    delete m_preferencesWindow.data();
    delete m_aboutWindow.data();
}

void AppDelegate::applicationWillFinishLaunching()
{
    // The main menu lives in each main window's menu bar and is built with the window.
}

void AppDelegate::applicationDidFinishLaunching(const std::optional<QVariantMap>& userInfo)
{
    m_hasFinishedLaunching = true;
    // Set by open() when a batch arrived before the launch finished: such a launch opens no main
    // window of its own accord.
    if (m_isForwardingLaunch)
        return;
    if (userInfo) {
        // A missing key gives an invalid QVariant, whose type is not Bool, so only an explicit
        // false leads to the wait; anything else starts a session.
        const QVariant isDefault = userInfo->value(launchIsDefaultKey);
        if (isDefault.typeId() == QMetaType::Bool && !isDefault.toBool()) {
            awaitFilesOrBecomeASession();
            return;
        }
    }
    if (becomeASession())
        showWindow();
}

void AppDelegate::awaitFilesOrBecomeASession()
{
    // Marks the launch as forwarding for the length of the wait. If a batch arrives within the
    // 2000 ms the mark stays; otherwise it is taken back and the process becomes interactive after
    // all.
    m_isForwardingLaunch = true;
    m_services.scheduler->after(openedItemsWait, weakly(this, [](AppDelegate& self) {
                                    if (self.m_hasReceivedFiles)
                                        return;
                                    self.m_isForwardingLaunch = false;
                                    if (self.becomeASession())
                                        self.showWindow();
                                }));
}

bool AppDelegate::open(const OpenBatch& batch, Forwarder::Launched launched)
{
    if (batch.urls.isEmpty()) {
        if (launched)
            launched(true);
        return true;
    }
    if (!m_hasFinishedLaunching)
        m_isForwardingLaunch = true;
    m_hasReceivedFiles = true;
    // Counted before dispatch(), so a batch that ended during the call would still be in the
    // count. Only forwardFinished() lowers it, so the forwarder has to report the end of each
    // batch exactly once; a missing report would keep a process that only forwards alive.
    ++m_pendingDispatches;
    return m_services.forwarder->dispatch(
        batch, weakly(this, [](AppDelegate& self, const Target& target) { self.reveal(target); }),
        weakly(this, [](AppDelegate& self, bool handled) { self.forwardFinished(handled); }),
        std::move(launched));
}

void AppDelegate::reveal(const Target& target)
{
    // This can turn a process that so far only forwarded into an interactive one; when that is
    // refused, the target is not shown.
    if (!becomeASession())
        return;
    showWindow();
    model().selectAllTypes();
    model().setExtensionFilter(target.display());
}

// The order of the tests is the rule. An open main or settings window settles it: the process
// stays. Without a session it quits once nothing is pending and no refusal alert is up: with two
// batches, the first end takes the count from 2 to 1 and nothing happens, the second takes it to 0
// and the process terminates.
void AppDelegate::forwardFinished(bool handled)
{
    --m_pendingDispatches;
    // hasModel() is asked first because model() would create the model just to tell it of a
    // forward.
    if (hasModel())
        model().forwardEnded();
    if (m_window || m_preferencesWindow)
        return;
    if (!m_isASession) {
        if (m_pendingDispatches == 0 && m_refusalsShowing == 0)
            m_services.app->terminate();
        return;
    }
    // While the chooser is up, the process must not quit, hide or become an accessory under it.
    if (m_services.forwarder->isChooserShowing())
        return;
    if (m_quitHeldBack && m_pendingDispatches == 0) {
        m_services.app->terminate();
        return;
    }
    if (showsMenuBarItem())
        m_services.app->setAccessory(true);
    // Reached only in a session with neither a main nor a settings window open.
    if (!handled) {
        m_services.app->hide();
        m_services.app->deactivate();
    }
}

bool AppDelegate::becomeASession()
{
    if (m_isASession)
        return true;
    if (refusesASession())
        return false;
    // Set before the model is created and wired, so a call that leads back here during the setup
    // returns at once instead of repeating it.
    m_isASession = true;
    m_updater.start(m_services.bundle);
    ShellModel& shellModel = model();
    // Written out instead of using weakly(), whose callbacks return nothing, while this handler
    // must answer whether the text was shown. With the delegate gone it answers false.
    shellModel.setMessageHandler([self = QPointer<AppDelegate>(this)](const QString& text) {
        AppDelegate* alive = self.data();
        return alive && alive->statusMessage(text);
    });
    shellModel.setOnMenuBarVisibilityChange(
        weakly(this, [](AppDelegate& self, bool visible) { self.menuBar().setVisible(visible); }));
    shellModel.setOpenPreferences(
        weakly(this, [](AppDelegate& self, ShellModel::SettingsTab tab) { self.showPreferences(tab); }));
    shellModel.setHidesSetupWarnings(m_services.arguments.contains(QStringLiteral("--no-setup-warnings")));
    shellModel.setOnRouterModeChange(weakly(this, [](AppDelegate& self, bool) { self.updateWindowTitle(); }));
    // Comes after the handlers are set, so that a message or a change raised by the review finds
    // them in place.
    shellModel.reviewOutsideChanges();
    // The handler above covers later changes; the state at the start has to be applied here.
    menuBar().setVisible(shellModel.showsMenuBarItem());
    return true;
}

bool AppDelegate::refusesASession()
{
    if (m_isASession || !m_services.runningDoesNotAnswer)
        return false;
    // A second interactive Quorvalen beside the running one would write the same settings and data.
    ++m_refusalsShowing;
    // The raised count keeps forwardFinished() from terminating the process while the alert is
    // being read. It is a number, not a flag: with two alerts up, closing one leaves 1 and the
    // process stays.
    m_services.app->activate();
    m_services.app->runAlert(QStringLiteral("Quorvalen"), AppCopy::Message::runningDoesNotAnswer(),
                             AppCopy::Common::ok());
    --m_refusalsShowing;
    // The forwards may have ended while the alert was up.
    if (m_pendingDispatches == 0 && m_refusalsShowing == 0)
        m_services.app->terminate();
    return true;
}

bool AppDelegate::statusMessage(const QString& text)
{
    // With the main window open the answer is false and no alert appears, which leaves the text to
    // the model.
    if (m_window)
        return false;
    m_services.app->activate();
    m_services.app->runAlert(QStringLiteral("Quorvalen"), text, AppCopy::Common::ok());
    return true;
}

// The first call creates the model, so code that must not do so asks hasModel() or m_isASession
// beforehand. makeModel() has to return an object, since the result is dereferenced unchecked.
ShellModel& AppDelegate::model()
{
    if (!m_model)
        m_model = m_services.makeModel();
    return *m_model;
}

MenuBarController& AppDelegate::menuBar()
{
    // Building the controller calls model(), so the first use of the menu bar creates the model
    // too.
    if (!m_menuBar) {
        // Updates come from the distribution: the menu gets no update item.
        m_menuBar = std::make_unique<MenuBarController>(
            model(), weakly(this, [](AppDelegate& self) { self.showWindow(); }),
            weakly(this, [](AppDelegate& self) { self.showAbout(); }), MenuBarController::Action(),
            weakly(this, [](AppDelegate& self) { self.m_services.app->terminate(); }));
    }
    return *m_menuBar;
}

bool AppDelegate::showsMenuBarItem()
{
    // Without a status area to show it in, the item counts as off; the preference itself stays.
    return model().showsMenuBarItem() && m_services.app->isStatusAreaAvailable();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (!hasVisibleWindows)
        showWindow();
    return true;
}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed()
{
    // With the menu-bar item on show the process can still be reached without a window, so it goes
    // on.
    return !showsMenuBarItem();
}

void AppDelegate::lastWindowClosed()
{
    // A process that only forwards ends when its forwards do, and builds nothing on the way.
    if (!m_isASession)
        return;
    if (!applicationShouldTerminateAfterLastWindowClosed())
        return;
    if (m_pendingDispatches > 0) {
        // forwardFinished() carries out this quit when the count is back to zero, unless a main or
        // settings window is open by then or the chooser is still up.
        m_quitHeldBack = true;
        return;
    }
    m_services.app->terminate();
}

void AppDelegate::windowWillClose(QWidget* window)
{
    if (!window)
        return;
    if (window == m_preferencesWindow) {
        // deleteLater(), because the window is still emitting its willClose signal and must
        // outlive it. The pointers are cleared at once, so the next request builds a new window
        // instead of raising the closing one.
        m_preferencesWindow->deleteLater();
        m_preferencesWindow = nullptr;
        m_preferencesTabs = nullptr;
        if (m_window)
            return;
    } else if (window == m_window) {
        // Has to run before the two resets below: saveFrame() writes nothing once autosaving is
        // off or m_window is null.
        saveFrame();
        m_autosavesFrame = false;
        m_mainToolbar.reset();
        m_splitViewController = nullptr;
        m_window->deleteLater();
        m_window = nullptr;
    } else {
        return;
    }
    // m_isASession is tested first, since showsMenuBarItem() would create the model in a process
    // that only forwards.
    if (m_isASession && showsMenuBarItem())
        m_services.app->setAccessory(true);
}

void AppDelegate::windowDidChangeScreen(QWidget* window)
{
    if (window && window == m_window)
        fitToScreen(*window);
}

QString AppDelegate::displayName() const
{
    return MainMenu::displayName(m_services.bundle);
}

void AppDelegate::bringToFront(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
    m_services.app->activate();
}

void AppDelegate::showWindow()
{
    if (!becomeASession())
        return;
    if (m_window) {
        bringToFront(*m_window);
        return;
    }
    // Undoes the accessory state that closing the last windows may have left.
    m_services.app->setAccessory(false);

    auto* window = new ShellWindow;
    window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(mainContentSize);
    window->setMinimumSize(mainMinimumContentSize);

    // The window's views are built over the application model; a model that only plays the shell's side gets
    // an empty window.
    AppModel* views = model().applicationModel();
    if (views) {
        m_mainToolbar = std::make_unique<MainToolbar>(*views);
        m_mainToolbar->setWindow(window);
        window->addToolBar(m_mainToolbar->toolbar());
    }
    window->setUnifiedTitleAndToolBarOnMac(true);

    connect(window, &ShellWindow::willClose, this, [this, window] { windowWillClose(window); });
    connect(window, &ShellWindow::screenChanged, this, [this, window] { windowDidChangeScreen(window); });
    connect(window, &ShellWindow::frameChanged, this, [this] {
        // Each start() begins the 400 ms anew, so a drag with many changes leads to a single save
        // after the last one.
        if (m_autosavesFrame)
            m_frameSave.start();
    });

    if (views) {
        m_splitViewController = new MainSplitViewController(*views, m_services.defaults);
        window->setCentralWidget(m_splitViewController);
        m_mainToolbar->trackSidebar(m_splitViewController);
    } else {
        window->setCentralWidget(new QWidget);
    }
    MainMenu::install(*window->menuBar(), displayName(), menuActions());

    // Set before the title is updated, because updateWindowTitle() does nothing while m_window is
    // null.
    m_window = window;
    updateWindowTitle();
    // The order matters: an unusable saved frame is dropped before it can be read, the remaining
    // one or the fallback is applied, and the result is fitted to the screen last.
    discardUnusableSavedFrame(*window);
    restoreFrame(*window);
    fitToScreen(*window);
    // Switched on only now, so the resizes and moves of the setup above do not overwrite the saved
    // frame.
    m_autosavesFrame = true;
    if (m_mainToolbar)
        m_mainToolbar->follow();
    bringToFront(*window);
    offerRouterIntro();
    highlightWhatsNew();
}

MainMenu::Actions AppDelegate::menuActions()
{
    return {weakly(this, [](AppDelegate& self) { self.showAbout(); }),
            weakly(this, [](AppDelegate& self) { self.showPreferences(); }),
            weakly(this, [](AppDelegate& self) { self.showJump(); }),
            weakly(this, [](AppDelegate& self) { self.m_services.app->terminate(); })};
}

void AppDelegate::restoreFrame(ShellWindow& window)
{
    const auto saved = m_services.defaults->stringValue(SavedFrame::key);
    const auto frame = saved ? SavedFrame::restorable(*saved) : std::nullopt;
    // Without a saved frame, or with one that cannot be restored, the window takes the fallback
    // size of 980 x 712, not the 940 x 620 it was built with.
    if (!frame) {
        window.resize(mainFallbackContentSize);
        centre(window);
        return;
    }
    window.resize(frame->contentSize);
    if (restoresPosition())
        window.move(frame->position);
}

void AppDelegate::saveFrame()
{
    // A direct call, as from windowWillClose(), also cancels the delayed save that may still be
    // waiting.
    m_frameSave.stop();
    ShellWindow* window = m_window.data();
    if (!window || !m_autosavesFrame || m_services.app->isTerminating())
        return;
    // pos() is the frame's corner while size() leaves the decoration out, which matches the move()
    // and resize() in restoreFrame().
    m_services.defaults->setValue(
        SavedFrame::key, SavedFrame::format(window->pos(), window->size(), window->titleBarHeight()));
}

void AppDelegate::discardUnusableSavedFrame(ShellWindow& window)
{
    SavedFrame::discardUnusable(*m_services.defaults, window.titleBarHeight());
}

void AppDelegate::fitToScreen(QWidget& window)
{
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = window.frameGeometry();
    const int titleBar = std::max(0, frame.height() - window.geometry().height());
    const ScreenFit fit = ScreenFit::fit(frame, screen->availableGeometry(), titleBar);
    // The minimum is set before the resize, because resize() does not go below it and a smaller
    // fitted size would be stretched back.
    window.setMinimumSize(fit.minimumContentSize.toSize());
    const QRect fitted = fit.frame.toAlignedRect();
    if (fitted == frame)
        return;
    // resize() takes the content size, so the decoration is taken off: a fitted frame of 1000 x
    // 700 with a 30 high title bar and no borders gives a content of 1000 x 670.
    const QSize decoration = frame.size() - window.geometry().size();
    window.resize(fitted.size() - decoration);
    window.move(fitted.topLeft());
}

void AppDelegate::updateWindowTitle()
{
    if (m_window)
        m_window->setWindowTitle(WindowTitle::text(model().isRouterMode()));
}

void AppDelegate::offerRouterIntro()
{
    // The flag is only ever switched on here, as in highlightWhatsNew(); a negative answer leaves
    // it as it was.
    if (LaunchOffers::offerRouterIntro(*m_services.defaults, m_services.isNewestSystem,
                                       model().isRouterMode()))
        model().setShowingRouterIntro(true);
}

void AppDelegate::highlightWhatsNew()
{
    if (LaunchOffers::highlightWhatsNew(*m_services.defaults, model().changelog()))
        model().setWhatsNewHighlighted(true);
}

void AppDelegate::showPreferences(ShellModel::SettingsTab tab)
{
    if (!becomeASession())
        return;
    const PreferencesTab page = AppModelShellAdapter::toPreferencesTab(tab);
    if (m_preferencesWindow) {
        if (m_preferencesTabs)
            m_preferencesTabs->select(page);
        bringToFront(*m_preferencesWindow);
        return;
    }
    m_services.app->setAccessory(false);
    auto* window = new ShellWindow;
    window->setObjectName(QStringLiteral("SettingsWindow"));
    window->resize(settingsContentSize);
    connect(window, &ShellWindow::willClose, this, [this, window] { windowWillClose(window); });
    // The application's keys work here too, without the main window's menu bar.
    MainMenu::installKeys(*window, displayName(), menuActions());
    // The pages are views over the application model; a model that only plays the shell's side gets an empty
    // window.
    if (AppModel* views = model().applicationModel()) {
        m_preferencesTabs = new PreferencesTabController(*views);
        window->setCentralWidget(m_preferencesTabs);
    } else {
        window->setCentralWidget(new QWidget);
    }
    centre(*window);
    m_preferencesWindow = window;
    // Selected before the window is shown, so it opens on the requested page.
    if (m_preferencesTabs)
        m_preferencesTabs->select(page);
    bringToFront(*window);
}

void AppDelegate::showPreferences()
{
    // Checked before the model is asked for its tab, since model() would create one even where a
    // session is refused.
    if (!becomeASession())
        return;
    showPreferences(model().preferencesTab());
}

void AppDelegate::showAbout()
{
    // Asks only whether a session is refused, so the panel can open without beginning one. The
    // model is still created below, as the panel's content needs it.
    if (refusesASession())
        return;
    if (m_aboutWindow) {
        bringToFront(*m_aboutWindow);
        return;
    }
    auto* panel = new QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    panel->setObjectName(QStringLiteral("AboutPanel"));
    // Closing merely hides the panel; the next call finds it in m_aboutWindow and shows it again.
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    MainMenu::installKeys(*panel, displayName(), menuActions());
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    if (AppModel* views = model().applicationModel())
        layout->addWidget(
            new AboutView(*views, !model().changelog().isEmpty(), weakly(this, [](AppDelegate& self) {
                if (QWidget* about = self.m_aboutWindow.data())
                    about->close();
                self.showWindow();
                // Must follow showWindow(), which may itself switch the highlight on when it
                // builds the window.
                self.model().setWhatsNewHighlighted(false);
                self.model().setShowingWhatsNew(true);
            })));
    // The panel takes its final size first, as centring depends on it.
    panel->adjustSize();
    centre(*panel);
    m_aboutWindow = panel;
    bringToFront(*panel);
}

void AppDelegate::showJump()
{
    if (!becomeASession())
        return;
    showWindow();
    model().setShowingJump(true);
}

void AppDelegate::checkForUpdates()
{
    // The updater is started by becomeASession(), so the session comes first; without a controller
    // the request ends silently.
    if (!becomeASession())
        return;
    if (m_updater.hasController())
        m_updater.checkForUpdates();
}

MainSplitViewController* AppDelegate::splitViewController() const
{
    return m_splitViewController;
}

ShellWindow* AppDelegate::mainWindow() const
{
    return m_window;
}

ShellWindow* AppDelegate::preferencesWindow() const
{
    return m_preferencesWindow;
}

QWidget* AppDelegate::aboutWindow() const
{
    // Stays set after the panel is closed, unlike the main and settings windows, whose pointers
    // are cleared on closing.
    return m_aboutWindow;
}
