#pragma once

#include "OpenBatch.h"
#include "Target.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

// Forwards one batch to the apps its routes name. The delegate makes no other use of forwarding.
class Forwarder
{
public:
    using Reveal = std::function<void(const Target&)>;
    using Completion = std::function<void(bool handled)>;
    using Launched = std::function<void(bool allOpened)>;

    virtual ~Forwarder() = default;
    // `reveal` shows the main window on a target; `completion` runs once, on the GUI thread, with whether
    // anything was handled. `launched`, when given, runs once before it, as soon as the apps the batch goes
    // to without a question have been started, with whether everything so far was opened: false when a file
    // does not exist, no app opens a link or an app could not be started, which the user is then told.
    // Answers at once whether everything in the batch has somewhere to go: false when a file does not exist
    // or no app opens a link.
    virtual bool dispatch(const OpenBatch& batch, Reveal reveal, Completion completion,
                          Launched launched) = 0;
    // A chooser panel is on screen; shared by every dispatch of the process.
    virtual bool isChooserShowing() const = 0;
};

// Runs work later on the GUI thread's event loop.
class Scheduler
{
public:
    virtual ~Scheduler() = default;
    virtual void after(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

// What the delegate asks of the application object and the desktop around it.
class AppActions
{
public:
    virtual ~AppActions() = default;
    // Ends the process once the event loop has returned.
    virtual void terminate() = 0;
    // A termination was asked for: nothing may be written any more (an uninstall has just removed the
    // settings, and a frame saved now would bring the file back).
    virtual bool isTerminating() const = 0;
    // Raises the active window of the application.
    virtual void activate() = 0;
    // A regular application or an accessory one without a taskbar entry. Desktops have no such switch, and
    // hiding or deactivating a whole application has no counterpart either: the Linux calls do nothing.
    virtual void setAccessory(bool accessory) = 0;
    virtual void hide() = 0;
    virtual void deactivate() = 0;
    // A status area that can hold the menu-bar item exists. Without one the item counts as off.
    virtual bool isStatusAreaAvailable() const = 0;
    // A modal alert with one button; returns when it is dismissed.
    virtual void runAlert(const QString& message, const QString& informative, const QString& button) = 0;
};
