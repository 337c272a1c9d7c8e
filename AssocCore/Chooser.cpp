/*
 * Picks an app for a path by its fragment rule, and converts choosers to and from JSON, where only
 * the target is mandatory.
 */
#include "Chooser.h"

std::optional<Runner> Chooser::appForPath(const QString& path) const
{
    if (paths.isEmpty())
        return std::nullopt;
    for (const Runner& app : apps) {
        const auto rule = paths.constFind(app.bundleID);
        if (rule == paths.constEnd())
            continue;
        // A blank fragment is skipped: every path contains the empty string, so its app would win
        // each time.
        const QString fragment = rule->trimmed();
        if (!fragment.isEmpty() && path.contains(fragment, Qt::CaseInsensitive))
            return app;
    }
    return std::nullopt;
}

QJsonValue Chooser::toJson() const
{
    Json::ObjectWriter out;
    out.set(QStringLiteral("target"), target).set(QStringLiteral("apps"), apps);
    if (!paths.isEmpty())
        out.set(QStringLiteral("paths"), paths);
    return out;
}

Decoded<Chooser> Chooser::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    const auto target = r.optional<Target>(QStringLiteral("target"));
    if (!target)
        r.fail(DecodeError::keyNotFound(path, QStringLiteral("target")));
    auto apps = r.optionalOrEmpty<QList<Runner>>(QStringLiteral("apps"));
    auto paths = r.optionalOrEmpty<QMap<QString, QString>>(QStringLiteral("paths"));
    if (!r.ok())
        return std::unexpected(*r.error());
    // A missing target has already failed the reader, so the dereference is reached only with a
    // value.
    return Chooser{*target, std::move(apps), std::move(paths)};
}

size_t qHash(const Chooser& chooser, size_t seed)
{
    // Keys and values go in as two lists in the map's key order, so equal choosers hash alike.
    return qHashMulti(seed, chooser.target, chooser.apps, chooser.paths.keys(), chooser.paths.values());
}
