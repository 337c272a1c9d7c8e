#pragma once

#include "Association.h"
#include "JsonCoding.h"
#include "ListLines.h"
#include "Target.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// How one target stood before a change: who held its association, and where its route pointed.
struct HandlerSnapshotEntry
{
    Target target;
    Association association;
    std::optional<QString> previousBundleID = std::nullopt;
    std::optional<QString> previousPath = std::nullopt;
    // Quorvalen itself held the association (router mode).
    bool wasProxied = false;
    // The app the content type's route named at the time.
    std::optional<QString> previousRouteBundleID = std::nullopt;
    // The lines of the user's lists that named the association, so an undo can put back exactly them; none in
    // records written before they were kept, and where the desktop keeps no such lists.
    std::optional<ListLines> previousLines = std::nullopt;
    // The change set the target to ask every time: its undo ends the asking.
    bool beganAsking = false;
    // The bundle identifiers of the apps the change could make the association's default, so that its undo
    // can tell its own lines from those other programs wrote since; none in records written before they were
    // kept.
    QStringList changedTo = {};

    bool operator==(const HandlerSnapshotEntry&) const = default;

    QJsonValue toJson() const;
    // Also reads the older form, which named the target by "ext" and the association by "typeIdentifier".
    static Decoded<HandlerSnapshotEntry> fromJson(const QJsonValue& value, const QString& path);
};

size_t qHash(const HandlerSnapshotEntry& entry, size_t seed = 0);
