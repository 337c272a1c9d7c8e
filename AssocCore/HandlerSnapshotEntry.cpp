/*
 * Converts one snapshot entry to and from JSON and hashes it. Writing uses the current keys only,
 * while reading also accepts two older ones, so an old entry takes the current form when it is
 * saved again. Reading takes the plain fields first, then passes the same reader on for the target
 * and the association, and stops with an error as soon as one of these stages fails.
 */
#include "HandlerSnapshotEntry.h"

namespace {

const QString targetKey = QStringLiteral("target");
const QString associationKey = QStringLiteral("association");
const QString legacyTargetKey = QStringLiteral("ext");
const QString legacyAssociationKey = QStringLiteral("typeIdentifier");

// The current key wins whenever it is present: if its value does not decode, that error is
// returned and the older key is not tried. An older value is parsed as a file extension, and one
// that does not parse is reported just like a missing one.
Decoded<Target> readTarget(Json::ObjectReader& r)
{
    if (r.has(targetKey))
        return Target::fromJson(r.object().value(targetKey), Json::joinPath(r.path(), targetKey));
    const auto legacy = r.optional<QString>(legacyTargetKey);
    if (!r.ok())
        return std::unexpected(*r.error());
    if (legacy)
        if (auto target = Target::parse(*legacy, Target::Kind::FileExtension))
            return *target;
    return std::unexpected(DecodeError::corrupted(r.path(), QStringLiteral("entry names no target")));
}

Decoded<Association> readAssociation(Json::ObjectReader& r)
{
    if (r.has(associationKey))
        return Association::fromJson(r.object().value(associationKey),
                                     Json::joinPath(r.path(), associationKey));
    // The older key always held a content type identifier. A content type never holds ":": stored under the
    // current key it would read back as a scheme, so such an entry is refused here, before it is ever saved.
    const auto identifier = r.required<QString>(legacyAssociationKey);
    if (!r.ok())
        return std::unexpected(*r.error());
    // So "public.html" passes, while "https:" is refused with the older key in the error's path.
    if (identifier.contains(u':'))
        return std::unexpected(DecodeError::corrupted(Json::joinPath(r.path(), legacyAssociationKey),
                                                      QStringLiteral("content type holds \":\"")));
    return Association::contentType(identifier);
}

} // namespace

// Absent optionals, a false beganAsking and an empty changedTo are left out, and fromJson() turns
// the missing keys back into the same values. A false wasProxied is written out.
QJsonValue HandlerSnapshotEntry::toJson() const
{
    return Json::ObjectWriter()
        .set(targetKey, target)
        .set(associationKey, association)
        .setIfPresent(QStringLiteral("previousBundleID"), previousBundleID)
        .setIfPresent(QStringLiteral("previousPath"), previousPath)
        .set(QStringLiteral("wasProxied"), wasProxied)
        .setIfPresent(QStringLiteral("previousRouteBundleID"), previousRouteBundleID)
        .setIfPresent(QStringLiteral("previousLines"), previousLines)
        .setIfPresent(QStringLiteral("beganAsking"), beganAsking ? std::optional(true) : std::nullopt)
        .setIfPresent(QStringLiteral("changedTo"),
                      changedTo.isEmpty() ? std::nullopt : std::optional(changedTo));
}

Decoded<HandlerSnapshotEntry> HandlerSnapshotEntry::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    const auto previousBundleID = r.optional<QString>(QStringLiteral("previousBundleID"));
    const auto previousPath = r.optional<QString>(QStringLiteral("previousPath"));
    const bool wasProxied = r.optional<bool>(QStringLiteral("wasProxied")).value_or(false);
    const auto previousRouteBundleID = r.optional<QString>(QStringLiteral("previousRouteBundleID"));
    auto previousLines = r.optional<ListLines>(QStringLiteral("previousLines"));
    const bool beganAsking = r.optional<bool>(QStringLiteral("beganAsking")).value_or(false);
    QStringList changedTo = r.optionalOrEmpty<QList<QString>>(QStringLiteral("changedTo"));
    // One check covers all the reads above, since the reader holds on to a failure until it is
    // asked.
    if (!r.ok())
        return std::unexpected(*r.error());
    auto target = readTarget(r);
    if (!target)
        return std::unexpected(target.error());
    auto association = readAssociation(r);
    if (!association)
        return std::unexpected(association.error());
    // The values are matched by position: neighbours of one type, such as previousBundleID and
    // previousPath, could be swapped without a compile error.
    return HandlerSnapshotEntry{*target,
                                *association,
                                previousBundleID,
                                previousPath,
                                wasProxied,
                                previousRouteBundleID,
                                std::move(previousLines),
                                beganAsking,
                                std::move(changedTo)};
}

// Different entries may share a hash: an absent previousBundleID counts like an empty one, and of
// previousLines only the key goes in.
size_t qHash(const HandlerSnapshotEntry& entry, size_t seed)
{
    size_t hash =
        qHashMulti(seed, entry.target, entry.association, entry.previousBundleID.value_or(QString()),
                   entry.previousPath.value_or(QString()), entry.wasProxied,
                   entry.previousRouteBundleID.value_or(QString()));
    // The later fields only when set, so an entry without them hashes as it always did.
    if (entry.previousLines)
        hash = qHashMulti(hash, entry.previousLines->key);
    if (entry.beganAsking)
        hash = qHashMulti(hash, entry.beganAsking);
    if (!entry.changedTo.isEmpty())
        hash = qHashMulti(hash, entry.changedTo);
    return hash;
}
