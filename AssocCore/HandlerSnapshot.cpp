/*
 * Signs a snapshot, checks its signature and converts the record to and from JSON. Signing and
 * checking both take their bytes from signedParts(), so a change there affects both sides alike,
 * and also whether records signed earlier still match.
 */
#include "HandlerSnapshot.h"

#include "JSONFile.h"

HandlerSnapshot HandlerSnapshot::signedWith(const IntegrityKey& key) const
{
    HandlerSnapshot copy = *this;
    copy.mac = key.mac(signedParts());
    return copy;
}

bool HandlerSnapshot::isSignedBy(const IntegrityKey& key) const
{
    return key.isValid(mac, signedParts());
}

QList<QByteArray> HandlerSnapshot::signedParts() const
{
    HandlerSnapshot unsignedCopy = *this;
    // The MAC cannot cover itself: left in, checking a signed copy would encode other bytes than
    // signing did.
    unsignedCopy.mac.reset();
    return {JSONFile::encode(unsignedCopy)};
}

QJsonValue HandlerSnapshot::toJson() const
{
    return Json::ObjectWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("date"), date)
        .set(QStringLiteral("label"), label)
        .set(QStringLiteral("targetAppName"), targetAppName)
        .set(QStringLiteral("entries"), entries)
        .setIfPresent(QStringLiteral("mac"), mac);
}

Decoded<HandlerSnapshot> HandlerSnapshot::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    HandlerSnapshot snapshot;
    snapshot.id = r.required<QString>(QStringLiteral("id"));
    snapshot.date = r.required<QDateTime>(QStringLiteral("date"));
    snapshot.label = r.required<QString>(QStringLiteral("label"));
    snapshot.targetAppName = r.required<QString>(QStringLiteral("targetAppName"));
    snapshot.entries = r.required<QList<HandlerSnapshotEntry>>(QStringLiteral("entries"));
    // Optional, so an unsigned record decodes too; decoding itself checks no signature.
    snapshot.mac = r.optional<QByteArray>(QStringLiteral("mac"));
    return r.finish(std::move(snapshot));
}

size_t qHash(const HandlerSnapshot& snapshot, size_t seed)
{
    // A missing and an empty MAC hash alike, though they compare as different.
    return qHashMulti(seed, snapshot.id, snapshot.date, snapshot.label, snapshot.targetAppName,
                      snapshot.entries, snapshot.mac.value_or(QByteArray()));
}
