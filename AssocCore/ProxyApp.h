#pragma once

#include "AppRef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// Quorvalen itself in its role as a handler: its bundle identifier, the location of its desktop entry and the
// content types its own Info.plist declares.
struct ProxyApp
{
    QString bundleID;
    QUrl url;
    // What Quorvalen may hold and route. Its desktop entry declares no type, so that merely registering it
    // changes no default; the desktop is never asked what Quorvalen can open.
    QStringList declaredTypes = {};

    // The key, set to "true", that marks a desktop entry Quorvalen wrote for itself in the user's data
    // folder because the desktop knew none: only such an entry is Quorvalen's to remove again.
    static inline const QString selfRegisteredKey = QStringLiteral("X-Quorvalen-Self-Registered");

    // Exactly Quorvalen's bundle identifier; location and name play no part.
    bool isSelf(const AppRef& app) const { return app.bundleID == bundleID; }
    AppRef ref() const { return AppRef{bundleID, AppRef::nameOf(url), url}; }
    // The apps that are not Quorvalen, order kept: Quorvalen is never offered as a handler of its own.
    QList<AppRef> withoutSelf(QList<AppRef> apps) const
    {
        apps.removeIf([this](const AppRef& app) { return isSelf(app); });
        return apps;
    }
    bool declares(const QString& type) const { return declaredTypes.contains(type); }

    bool operator==(const ProxyApp&) const = default;
};

inline size_t qHash(const ProxyApp& proxy, size_t seed = 0)
{
    return qHashMulti(seed, proxy.bundleID, proxy.url, proxy.declaredTypes);
}
