#pragma once

#include "DesktopActions.h"

#include <QString>
#include <QStringList>

// The desktop actions of a Linux session. The default-applications settings belong to the desktop
// environment, named by XDG_CURRENT_DESKTOP; each program is started detached, with its arguments as a list.
class LinuxDesktopActions final : public DesktopActions
{
public:
    // The program and arguments that open the default-applications settings of the desktops named (the
    // colon-separated value of XDG_CURRENT_DESKTOP, first known one wins); empty when none is known.
    static QStringList settingsCommand(const QString& currentDesktop);

    void openDefaultApplicationsSettings() override;
    void terminate() override;
};
