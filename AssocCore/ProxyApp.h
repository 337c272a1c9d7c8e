#pragma once

#include "AppRef.h"

#include <QList>
#include <QString>
#include <QUrl>

// Quorvalen itself in its role as a handler: its bundle identifier and the location of its desktop entry.
struct ProxyApp
{
    QString bundleID;
    QUrl url;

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

    bool operator==(const ProxyApp&) const = default;
};

inline size_t qHash(const ProxyApp& proxy, size_t seed = 0)
{
    return qHashMulti(seed, proxy.bundleID, proxy.url);
}
