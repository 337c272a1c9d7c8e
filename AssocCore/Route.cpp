/*
 * Signs, checks, resolves and stores one route. Signing and checking both take their input from
 * signedParts, so they cover the same fields in the same order. resolveTarget looks at no
 * signature, so a caller has to ask isSignedBy itself.
 */
#include "Route.h"

#include <QUrl>

Route Route::signedWith(const IntegrityKey& key) const
{
    Route copy = *this;
    copy.mac = key.mac(signedParts());
    return copy;
}

bool Route::isSignedBy(const IntegrityKey& key) const
{
    return key.isValid(mac, signedParts());
}

QList<QByteArray> Route::signedParts() const
{
    // The mac stays out, as it cannot cover itself. Reordering or re-encoding these parts makes
    // routes signed earlier fail isSignedBy.
    return {typeIdentifier.toUtf8(), targetBundleID.toUtf8(), targetPath.toUtf8(),
            bookmark.value_or(QByteArray())};
}

std::optional<AppRef> Route::resolveTarget(const HandlerRegistry& registry) const
{
    // A path where no app is found falls through to the identifier.
    if (!targetPath.isEmpty())
        if (auto app = registry.applicationAt(QUrl::fromLocalFile(targetPath)))
            return app;
    return registry.application(targetBundleID);
}

QJsonValue Route::toJson() const
{
    return Json::ObjectWriter()
        .set(QStringLiteral("typeIdentifier"), typeIdentifier)
        .set(QStringLiteral("targetBundleID"), targetBundleID)
        .set(QStringLiteral("targetPath"), targetPath)
        .setIfPresent(QStringLiteral("bookmark"), bookmark)
        .setIfPresent(QStringLiteral("mac"), mac);
}

Decoded<Route> Route::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    Route route;
    route.typeIdentifier = r.required<QString>(QStringLiteral("typeIdentifier"));
    route.targetBundleID = r.required<QString>(QStringLiteral("targetBundleID"));
    route.targetPath = r.required<QString>(QStringLiteral("targetPath"));
    route.bookmark = r.optional<QByteArray>(QStringLiteral("bookmark"));
    // A route without a mac still decodes; isSignedBy then turns it down.
    route.mac = r.optional<QByteArray>(QStringLiteral("mac"));
    return r.finish(std::move(route));
}

size_t qHash(const Route& route, size_t seed)
{
    // Absent and empty values hash alike but compare unequal, which a hash allows.
    return qHashMulti(seed, route.typeIdentifier, route.targetBundleID, route.targetPath,
                      route.bookmark.value_or(QByteArray()), route.mac.value_or(QByteArray()));
}
