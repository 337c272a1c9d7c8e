#pragma once

#include "HandlerSnapshotEntry.h"
#include "IntegrityKey.h"
#include "JsonCoding.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The handlers of every target as they were before one change, so the change can be undone. Signed with the
// integrity key, so a record edited outside Quorvalen is never used to restore handlers.
struct HandlerSnapshot
{
    // A UUID string; also the stem of the snapshot's file name.
    QString id;
    QDateTime date;
    // What the change was, as the caller named it (a profile's name, say).
    QString label;
    // The name of the app that was applied; clearedName() for a clear, askingName() for a clear that set the
    // targets to ask every time.
    QString targetAppName;
    // One per target, in target order.
    QList<HandlerSnapshotEntry> entries;
    // The HMAC-SHA256 over everything else; absent until signed.
    std::optional<QByteArray> mac = std::nullopt;

    static QString clearedName() { return QStringLiteral("None"); }
    static QString askingName() { return QStringLiteral("Ask Every Time"); }

    // A copy whose MAC is the key's MAC of this snapshot; an earlier MAC is replaced.
    HandlerSnapshot signedWith(const IntegrityKey& key) const;
    // False without a MAC, or with one the key did not make for exactly these values.
    bool isSignedBy(const IntegrityKey& key) const;

    bool operator==(const HandlerSnapshot&) const = default;

    QJsonValue toJson() const;
    static Decoded<HandlerSnapshot> fromJson(const QJsonValue& value, const QString& path);

private:
    // The canonical encoding without the MAC. Dates are whole seconds there, so a snapshot read back from its
    // file gives the same bytes it was signed over.
    QList<QByteArray> signedParts() const;
};

size_t qHash(const HandlerSnapshot& snapshot, size_t seed = 0);
