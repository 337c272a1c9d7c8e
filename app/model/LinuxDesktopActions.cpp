/*
 * Maps the session's desktop names to a settings program and starts it detached, or asks the
 * application's event loop to quit.
 */
#include "LinuxDesktopActions.h"

#include <QCoreApplication>
#include <QProcess>

QStringList LinuxDesktopActions::settingsCommand(const QString& currentDesktop)
{
    // With "ubuntu:GNOME", "ubuntu" matches nothing and the second part picks
    // gnome-control-center.
    for (const QString& desktop : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        const QString name = desktop.trimmed().toUpper();
        if (name == u"GNOME")
            return {QStringLiteral("gnome-control-center"), QStringLiteral("default-apps")};
        if (name == u"KDE")
            return {QStringLiteral("systemsettings"), QStringLiteral("kcm_componentchooser")};
        if (name == u"XFCE")
            return {QStringLiteral("xfce4-mime-settings")};
    }
    return {};
}

void LinuxDesktopActions::openDefaultApplicationsSettings()
{
    const QStringList command = settingsCommand(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    // An unset variable ends here too; first() below needs an element.
    if (command.isEmpty())
        return;
    QProcess::startDetached(command.first(), command.mid(1));
}

void LinuxDesktopActions::terminate()
{
    QCoreApplication::quit();
}
