#pragma once

#include <QString>
#include <QStringList>

// What `gio mime` says about a type, run as a child process in this process's environment: the independent
// witness that a read-back agrees with what the desktop's own tools see.
struct GioMime
{
    QString defaultDesktopFile; // empty when there is none
    QStringList registered;     // desktop files, in GIO's order

    // `desktop`: what XDG_CURRENT_DESKTOP names for the query, when not this process's own.
    static GioMime query(const QString& type, const QString& desktop = {});
    // Another program's write: `gio mime <type> <desktop file>`, which makes the app the type's default in
    // the user's list and adds it to the type's associations. Ends the test when gio fails.
    static void setDefault(const QString& type, const QString& desktopFile);
};
