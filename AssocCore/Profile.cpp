/*
 * Splits a profile's entries into the plan for applying them, and converts the profile to and from
 * JSON. Duplicate targets are not merged: a target entered twice occurs twice in the plan.
 */
#include "Profile.h"

#include <QHash>

QList<Target> Profile::targets() const
{
    QList<Target> out;
    out.reserve(entries.size());
    for (const ProfileEntry& entry : entries)
        out.append(entry.target);
    return out;
}

Profile::Steps Profile::steps() const
{
    Steps plan;
    // Apps are grouped by bundle identifier alone; a step keeps the runner of its first entry.
    QHash<QString, qsizetype> stepOf;
    for (const ProfileEntry& entry : entries) {
        // Asking wins over a runner, which is then left out of the plan. An empty ask list does
        // not count as asking, so that entry falls through to its runner.
        if (entry.asks()) {
            plan.asks.append({entry.target, *entry.ask(), entry.paths()});
        } else if (!entry.runner) {
            plan.unassigned.append(entry.target);
        } else {
            const QString& key = entry.runner->bundleID;
            auto it = stepOf.constFind(key);
            if (it == stepOf.constEnd()) {
                // Positions are stored because an append may move the steps. Entries for A, B, A
                // put A at 0 and B at 1, and the third target joins step 0.
                it = stepOf.insert(key, plan.steps.size());
                plan.steps.append({*entry.runner, {}});
            }
            plan.steps[*it].targets.append(entry.target);
        }
    }
    return plan;
}

QJsonValue Profile::toJson() const
{
    return Json::ObjectWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("entries"), entries);
}

Decoded<Profile> Profile::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    Profile profile;
    profile.id = r.required<QString>(QStringLiteral("id"));
    profile.name = r.required<QString>(QStringLiteral("name"));
    profile.entries = r.optionalOrEmpty<QList<ProfileEntry>>(QStringLiteral("entries"));
    return r.finish(std::move(profile));
}

size_t qHash(const Profile& profile, size_t seed)
{
    return qHashMulti(seed, profile.id, profile.name, profile.entries);
}
