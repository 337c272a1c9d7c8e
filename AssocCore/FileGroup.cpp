/*
 * Works out which discovered types a catch-all category shows, and reads and writes categories as
 * JSON. The catch-all list is computed from the discovered types and the other groups at each
 * call; targets stored in a catch-all group play no part in it.
 */
#include "FileGroup.h"

#include <QSet>

#include <algorithm>

QString FileGroup::catchAllIDFor(Target::Kind kind)
{
    return kind == Target::Kind::FileExtension ? catchAllID : schemeCatchAllID;
}

bool FileGroup::isCatchAll() const
{
    return id == catchAllID || id == schemeCatchAllID;
}

QList<Target> FileGroup::catchAllTargets(const DiscoveredTypes& discovered, Target::Kind kind,
                                         const QList<FileGroup>& groups)
{
    QSet<Target> claimed;
    for (const FileGroup& group : groups) {
        // A group counts by its own kind, so a scheme listed in a file extension group stays
        // unclaimed. Catch-all groups are left out, or targets stored in them would vanish from
        // the list.
        if (group.kind == kind && !group.isCatchAll())
            claimed.unite(QSet<Target>(group.targets.begin(), group.targets.end()));
    }
    // Declared strings are parsed first, so "PDF" or ".pdf" from an app counts as claimed by "pdf".
    const QSet<QString>& declared =
        kind == Target::Kind::FileExtension ? discovered.extensions : discovered.schemes;
    // A set, since several spellings can parse to one target; text that does not parse is skipped.
    QSet<Target> unclaimed;
    for (const QString& text : declared) {
        if (auto target = Target::parse(text, kind); target && !claimed.contains(*target))
            unclaimed.insert(*target);
    }
    QList<Target> out(unclaimed.begin(), unclaimed.end());
    // A QSet has no stable order, so the sort keeps the list the same from call to call.
    std::sort(out.begin(), out.end());
    return out;
}

QJsonValue FileGroup::toJson() const
{
    return Json::ObjectWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("kind"), kind)
        .set(QStringLiteral("targets"), targets);
}

Decoded<FileGroup> FileGroup::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    FileGroup group;
    group.id = r.required<QString>(QStringLiteral("id"));
    group.name = r.required<QString>(QStringLiteral("name"));
    // Read before the targets, because the strings under "extensions" are parsed with this kind.
    group.kind = r.optional<Target::Kind>(QStringLiteral("kind")).value_or(Target::Kind::FileExtension);
    if (r.has(QStringLiteral("targets"))) {
        group.targets = r.optionalOrEmpty<QList<Target>>(QStringLiteral("targets"));
    } else {
        // A legacy string that names nothing is dropped rather than failing the whole file.
        for (const QString& text : r.optionalOrEmpty<QList<QString>>(QStringLiteral("extensions"))) {
            if (auto target = Target::parse(text, group.kind))
                group.targets.append(*target);
        }
    }
    return r.finish(std::move(group));
}

size_t qHash(const FileGroup& group, size_t seed)
{
    // The targets are hashed as a list, so their order counts, as it does in operator==.
    return qHashMulti(seed, group.id, group.name, Target::rawValue(group.kind), group.targets);
}
