/*
 * Converts an app group to JSON and back, hashes it and sorts lists of groups. Writer and reader
 * must use the same three keys; the apps go through the JSON conversion of Runner.
 */
#include "AppGroup.h"

#include "ByName.h"

QJsonValue AppGroup::toJson() const
{
    return Json::ObjectWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("apps"), apps);
}

Decoded<AppGroup> AppGroup::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    AppGroup group;
    group.id = r.required<QString>(QStringLiteral("id"));
    group.name = r.required<QString>(QStringLiteral("name"));
    group.apps = r.required<QList<Runner>>(QStringLiteral("apps"));
    return r.finish(std::move(group));
}

size_t qHash(const AppGroup& group, size_t seed)
{
    // Covers the same three fields as the defaulted equality, so equal groups hash alike.
    return qHashMulti(seed, group.id, group.name, group.apps);
}

QList<AppGroup> byName(QList<AppGroup> groups)
{
    return sortedByName(std::move(groups));
}
