#pragma once

// What the model asks of the desktop session itself.
class DesktopActions
{
public:
    virtual ~DesktopActions() = default;

    // Opens the desktop's own settings page where default applications (the web browser among them) are
    // chosen; does nothing where the desktop has none Quorvalen knows.
    virtual void openDefaultApplicationsSettings() = 0;
    // Ends the application.
    virtual void terminate() = 0;

protected:
    DesktopActions() = default;
    DesktopActions(const DesktopActions&) = default;
    DesktopActions& operator=(const DesktopActions&) = default;
};
