#pragma once

#include "JsonCoding.h"
#include "ProfileEntry.h"
#include "Runner.h"
#include "Target.h"

#include <QList>
#include <QMap>
#include <QString>

// A named set of choices that the user applies in one step.
struct Profile
{
    // The plan of applying a profile: which app takes over which targets, which targets ask, which to clear.
    struct Steps
    {
        struct Step
        {
            Runner runner;
            QList<Target> targets;
            bool operator==(const Step&) const = default;
        };
        struct Ask
        {
            Target target;
            QList<Runner> apps;
            QMap<QString, QString> paths;
            bool operator==(const Ask&) const = default;
        };

        // One per app, in the order the apps first occur among the entries.
        QList<Step> steps;
        // One per asking entry, in entry order.
        QList<Ask> asks;
        // Entries that neither ask nor name an app.
        QList<Target> unassigned;

        bool operator==(const Steps&) const = default;
    };

    QString id;
    QString name;
    // Nothing prevents two entries for one target.
    QList<ProfileEntry> entries;

    QList<Target> targets() const;
    Steps steps() const;

    bool operator==(const Profile&) const = default;

    QJsonValue toJson() const;
    static Decoded<Profile> fromJson(const QJsonValue& value, const QString& path);
};

size_t qHash(const Profile& profile, size_t seed = 0);
