/*
 * Writes a Runner as a JSON object of three strings and reads it back; toJson() and fromJson()
 * must use the same keys.
 */
#include "Runner.h"

QJsonValue Runner::toJson() const
{
    return Json::ObjectWriter()
        .set(QStringLiteral("bundleID"), bundleID)
        .set(QStringLiteral("path"), path)
        .set(QStringLiteral("name"), name);
}

Decoded<Runner> Runner::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    Runner runner;
    runner.bundleID = r.required<QString>(QStringLiteral("bundleID"));
    runner.path = r.required<QString>(QStringLiteral("path"));
    runner.name = r.required<QString>(QStringLiteral("name"));
    return r.finish(std::move(runner));
}

size_t qHash(const Runner& runner, size_t seed)
{
    // Covers the same fields as the defaulted ==, so equal runners hash alike.
    return qHashMulti(seed, runner.bundleID, runner.path, runner.name);
}
