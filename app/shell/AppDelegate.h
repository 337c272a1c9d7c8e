#pragma once

#include "BundleInfo.h"
#include "MainMenu.h"
#include "MainSplitViewController.h"
#include "PreferencesTabController.h"
#include "ShellModel.h"
#include "ShellPorts.h"
#include "UpdateController.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AboutView;
class MainToolbar;
class MenuBarController;
class QWidget;
class ShellWindow;
class UserDefaults;

// The one application delegate of every Quorvalen process. It decides whether the process only forwards the
// files and links handed to it or becomes interactive, counts unfinished forwards, decides after each one
// whether the process ends, creates the model on first use, begins the interactive part once, and builds and
// shows the main window, the settings window and the About panel.
//
// A process whose interactive part has not begun does only forwarding: closing its last window (a chooser, a
// recovery alert) neither creates the model nor quits, and it ends when its last forward has finished. No
// quit rule ends a process while a forward is pending; a quit held back that way happens when the last one
// ends.
//
// A process started while another Quorvalen holds the lock without answering forwards only, for its whole
// life: nothing in it begins the interactive part (the model, the main, settings and About windows, the
// menu-bar item). Asked for one of them, it says that the running Quorvalen does not answer.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        // Creates the model; called at most once, on first use.
        std::function<std::unique_ptr<ShellModel>()> makeModel;
        std::shared_ptr<Forwarder> forwarder;
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<AppActions> app;
        std::shared_ptr<UserDefaults> defaults;
        // The options of the command line (files and links are not among them).
        QStringList arguments;
        // The newest system's behaviour (offering the router introduction unasked); never on Linux.
        bool isNewestSystem = false;
        BundleInfo bundle = BundleInfo::main();
        // Another Quorvalen holds the lock and took nothing from this start.
        bool runningDoesNotAnswer = false;
    };

    // The key of the launch information that tells a default launch from one to open something.
    static inline const QString launchIsDefaultKey = QStringLiteral("NSApplicationLaunchIsDefaultLaunchKey");
    static constexpr std::chrono::milliseconds openedItemsWait{2000};

    explicit AppDelegate(Services services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The application's life cycle.
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching(const std::optional<QVariantMap>& userInfo = std::nullopt);
    // A batch of files and links to open, in order. Answers at once whether everything in it has somewhere
    // to go, and later through `launched` whether everything the batch goes to without a question was
    // opened (see Forwarder::dispatch()); an empty batch has, and was, at once.
    bool open(const OpenBatch& batch, Forwarder::Launched launched = {});
    // A request to show Quorvalen again (a later start without arguments); always answers true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    bool applicationShouldTerminateAfterLastWindowClosed();
    // The application's last visible window has closed.
    void lastWindowClosed();
    void windowWillClose(QWidget* window);
    void windowDidChangeScreen(QWidget* window);

    void awaitFilesOrBecomeASession();
    // Whether the process is interactive now; false, after telling why, where the running Quorvalen does not
    // answer.
    bool becomeASession();
    ShellModel& model();
    MenuBarController& menuBar();
    UpdateController& updater() { return m_updater; }

    // Windows.
    void showWindow();
    void showPreferences(ShellModel::SettingsTab tab);
    // The settings item of the main menu: the tab shown last.
    void showPreferences();
    void showAbout();
    void showJump();
    void checkForUpdates();
    void updateWindowTitle();
    void offerRouterIntro();
    void highlightWhatsNew();
    void discardUnusableSavedFrame(ShellWindow& window);
    void fitToScreen(QWidget& window);

    // What the delegate holds, for its owner and its tests.
    ShellWindow* mainWindow() const;
    ShellWindow* preferencesWindow() const;
    QWidget* aboutWindow() const;
    PreferencesTabController* preferencesTabs() const { return m_preferencesTabs; }
    // The main window's content and toolbar; none while no main window is open, or when the model only plays
    // the shell's side (its window is then empty).
    MainSplitViewController* splitViewController() const;
    MainToolbar* mainToolbar() const { return m_mainToolbar.get(); }
    bool hasModel() const { return m_model != nullptr; }
    bool hasMenuBar() const { return m_menuBar != nullptr; }
    bool isForwardingLaunch() const { return m_isForwardingLaunch; }
    int pendingDispatches() const { return m_pendingDispatches; }
    bool hasReceivedFiles() const { return m_hasReceivedFiles; }
    bool hasFinishedLaunching() const { return m_hasFinishedLaunching; }
    bool isASession() const { return m_isASession; }
    QString displayName() const;

private:
    // What Quorvalen's own menu items and keys do, in every window.
    MainMenu::Actions menuActions();
    void forwardFinished(bool handled);
    void reveal(const Target& target);
    // The running Quorvalen does not answer and this process is not interactive: tells so, and answers true.
    bool refusesASession();
    bool showsMenuBarItem();
    bool statusMessage(const QString& text);
    void saveFrame();
    void restoreFrame(ShellWindow& window);
    void bringToFront(QWidget& window);

    Services m_services;
    QPointer<ShellWindow> m_window;
    bool m_isForwardingLaunch = false;
    int m_pendingDispatches = 0;
    bool m_hasReceivedFiles = false;
    bool m_hasFinishedLaunching = false;
    bool m_isASession = false;
    // Closing the last window would have quit while a forward was pending.
    bool m_quitHeldBack = false;
    // Alerts up that say why no window opens; a process that only forwards stays until they are read.
    int m_refusalsShowing = 0;
    QPointer<MainSplitViewController> m_splitViewController;
    std::unique_ptr<MainToolbar> m_mainToolbar;
    std::unique_ptr<MenuBarController> m_menuBar;
    QPointer<ShellWindow> m_preferencesWindow;
    QPointer<QWidget> m_aboutWindow;
    QPointer<PreferencesTabController> m_preferencesTabs;
    UpdateController m_updater;
    std::unique_ptr<ShellModel> m_model;
    // The frame is saved a moment after the window stops moving, not on every step of a drag.
    QTimer m_frameSave;
    bool m_autosavesFrame = false;
};
