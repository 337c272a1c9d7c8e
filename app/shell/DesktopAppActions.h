#pragma once

#include "DesktopActions.h"
#include "LinuxDesktopActions.h"
#include "ShellPorts.h"

#include <functional>
#include <memory>

// The application object's life cycle on a Linux desktop.
class DesktopAppActions final : public AppActions
{
public:
    // `onTerminate` runs once, as the process decides to end (before the event loop returns).
    explicit DesktopAppActions(std::function<void()> onTerminate = {});

    void terminate() override;
    void activate() override {}
    void setAccessory(bool) override {}
    void hide() override {}
    void deactivate() override {}
    bool isStatusAreaAvailable() const override;
    void runAlert(const QString& message, const QString& informative, const QString& button) override;

    bool isTerminating() const override { return m_isTerminating; }

private:
    std::function<void()> m_onTerminate;
    bool m_isTerminating = false;
};

// Runs work on the GUI thread's event loop after a delay.
class EventLoopScheduler final : public Scheduler
{
public:
    void after(std::chrono::milliseconds delay, std::function<void()> work) override;
};

// What the model asks of the desktop: the default-applications settings from the Linux session, and ending
// the application through the shell, so that the single-instance channel closes first.
class ShellDesktopActions final : public DesktopActions
{
public:
    explicit ShellDesktopActions(std::shared_ptr<AppActions> app)
        : m_app(std::move(app))
    {}

    void openDefaultApplicationsSettings() override { m_session.openDefaultApplicationsSettings(); }
    void terminate() override { m_app->terminate(); }

private:
    std::shared_ptr<AppActions> m_app;
    LinuxDesktopActions m_session;
};
