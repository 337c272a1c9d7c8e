#pragma once

#include "AppRef.h"

#include <QString>
#include <QUrl>

// Quorvalen itself in its role as a handler: its bundle identifier and the location of its desktop entry.
struct ProxyApp
{
    QString bundleID;
    QUrl url;

    // Exactly Quorvalen's bundle identifier; location and name play no part.
    bool isSelf(const AppRef& app) const { return app.bundleID == bundleID; }
    AppRef ref() const { return AppRef{bundleID, AppRef::nameOf(url), url}; }

    bool operator==(const ProxyApp&) const = default;
};

inline size_t qHash(const ProxyApp& proxy, size_t seed = 0)
{
    return qHashMulti(seed, proxy.bundleID, proxy.url);
}
