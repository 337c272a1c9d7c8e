#pragma once

#include <QHash>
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
    // Asks until GIO names `desktopFile` the type's default (it notices edits of the lists only after a
    // moment); false when it has not within ten seconds.
    static bool waitForDefault(const QString& type, const QString& desktopFile, const QString& desktop = {});
    // Another program's write: `gio mime <type> <desktop file>`, which makes the app the type's default in
    // the user's list and adds it to the type's associations. Ends the test when gio fails.
    static void setDefault(const QString& type, const QString& desktopFile);

    // The content type GIO gives each file, as a file manager asks it (`gio info`), by path; a file it gives
    // none is left out.
    static QHash<QString, QString> contentTypes(const QStringList& paths);

    // What `xdg-mime query default <type>` says in a session of `desktop`, the desktop's other tool.
    static QString xdgMimeDefault(const QString& type, const QString& desktop);
    // What a user of each of these desktops' sessions finds: the default of each type as both tools tell it,
    // one line each, and then the bytes of each list ("(none)" for one that is not there).
    static QStringList seenBy(const QStringList& types, const QStringList& desktops,
                              const QStringList& lists);
};
