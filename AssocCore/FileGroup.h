#pragma once

#include "DiscoveredTypes.h"
#include "JsonCoding.h"
#include "Target.h"

#include <QList>
#include <QString>

// A category: a named list of targets of one kind, in the user's order. Nothing forces the targets to be of
// the category's kind.
struct FileGroup
{
    QString id;
    QString name;
    Target::Kind kind = Target::Kind::FileExtension;
    QList<Target> targets;

    // The two catch-all categories, one per kind. They show what no ordinary category lists.
    static inline const QString catchAllID = QStringLiteral("other");
    static inline const QString schemeCatchAllID = QStringLiteral("other-handlers");

    static QString catchAllIDFor(Target::Kind kind);
    // Either catch-all id counts, whatever the category's kind.
    bool isCatchAll() const;

    // What the catch-all category of `kind` shows: every discovered extension (or scheme) that no ordinary
    // category of that kind lists, once each, in target order.
    static QList<Target> catchAllTargets(const DiscoveredTypes& discovered, Target::Kind kind,
                                         const QList<FileGroup>& groups);

    bool operator==(const FileGroup&) const = default;

    QJsonValue toJson() const;
    // Older files list bare "extensions"; they are read when "targets" is missing and never written.
    static Decoded<FileGroup> fromJson(const QJsonValue& value, const QString& path);
};

size_t qHash(const FileGroup& group, size_t seed = 0);
