#pragma once

#include "AppRef.h"
#include "HandlerRegistry.h"
#include "IntegrityKey.h"
#include "JsonCoding.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// In router mode, files of one content type go to one app. The route is signed with the integrity key over
// its type and its app, so a route edited outside Quorvalen is noticed and not followed.
struct Route
{
    // The content type the route covers; the route table's key.
    QString typeIdentifier;
    QString targetBundleID;
    // Where the app was when the route was made.
    QString targetPath;
    // Opaque location data of the app. Linux has no bookmark service, so Quorvalen never makes one; a route
    // that carries one keeps it, so it is stored and signed unchanged.
    std::optional<QByteArray> bookmark;
    // The HMAC-SHA256 signature; absent until signed.
    std::optional<QByteArray> mac;

    Route() = default;
    Route(const QString& typeIdentifier, const QString& targetBundleID, const QString& targetPath,
          const std::optional<QByteArray>& bookmark = std::nullopt)
        : typeIdentifier(typeIdentifier)
        , targetBundleID(targetBundleID)
        , targetPath(targetPath)
        , bookmark(bookmark)
    {}
    Route(const AppRef& app, const QString& typeIdentifier,
          const std::optional<QByteArray>& bookmark = std::nullopt)
        : Route(typeIdentifier, app.bundleID, AppRef::filePathOf(app.url), bookmark)
    {}

    // A copy whose MAC is the key's MAC of this route; an earlier MAC is replaced.
    Route signedWith(const IntegrityKey& key) const;
    // False without a MAC, or with one the key did not make for exactly this type, app and bookmark.
    bool isSignedBy(const IntegrityKey& key) const;

    // The installed app the route points to: the one at the recorded path, else any copy with the bundle
    // identifier. A bookmark cannot be resolved here and is passed over.
    std::optional<AppRef> resolveTarget(const HandlerRegistry& registry) const;

    bool operator==(const Route&) const = default;

    QJsonValue toJson() const;
    static Decoded<Route> fromJson(const QJsonValue& value, const QString& path);

private:
    // Type, bundle identifier, path and bookmark; no bookmark signs as an empty one.
    QList<QByteArray> signedParts() const;
};

size_t qHash(const Route& route, size_t seed = 0);
