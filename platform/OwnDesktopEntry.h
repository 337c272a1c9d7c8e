#pragma once

#include "ProxyApp.h"

#include <QString>

#include <expected>

class HandlerDatabase;

// Quorvalen's own desktop entry, which the desktop needs to hand files and links to it. When the desktop
// cannot find one (a build run from its folder, an unpacked archive), one is registered for the user, the way
// desktops register an application on its first launch.
class OwnDesktopEntry
{
public:
    OwnDesktopEntry() = delete;

    static inline const QString bundleID = QStringLiteral("org.quorvalen.Quorvalen");
    static inline const QString fileName = bundleID + QStringLiteral(".desktop");

    // The location of the entry the desktop uses, after registering one in $XDG_DATA_HOME/applications when
    // there was none: the installed entry, started through the running executable. Fails with a sentence when
    // the entry cannot be written.
    static std::expected<QString, QString> ensureRegistered();
    // Quorvalen in its role as a handler, at the registered entry.
    static std::expected<ProxyApp, QString> proxyApp();
    // The same, asking `handlers` where the desktop has the entry: a process that reads the desktop through
    // them anyway (a forwarding one) takes the answer from what they read, not from a look of GIO's own.
    static std::expected<ProxyApp, QString> proxyApp(const HandlerDatabase& handlers);
};
