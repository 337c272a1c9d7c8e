#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What one desktop entry file says, read once through GLib's key-file parser, as the desktop reads it: the
// values of its "Desktop Entry" group that decide whether it is an installed application and what it opens.
// A file that does not parse, or does not begin with that group, is no entry at all.
struct DesktopEntry
{
    QString type;                   // Type=
    bool hidden = false;            // Hidden=, read as a boolean (anything else is false)
    bool noDisplay = false;         // NoDisplay=, likewise: installed, but not shown in menus
    std::optional<QString> tryExec; // TryExec=, when present and readable as a string
    std::optional<QString> exec;    // Exec=, when present and readable as a string
    bool dbusActivatable = false;   // DBusActivatable=
    bool terminal = false;          // Terminal=
    QStringList mimeTypes;          // MimeType=, as listed
    std::optional<QString> name;    // Name= in the current locale
    std::optional<QString> icon;    // Icon= in the current locale

    // None when the file cannot be read, is no regular file, does not parse, or does not begin with the
    // group.
    static std::optional<DesktopEntry> read(const QByteArray& path);

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};
