#pragma once

#include "AppRef.h"
#include "JsonCoding.h"

#include <QString>

// An application as the user's documents record it: plain text, so a record stays readable after the app
// has moved or gone.
struct Runner
{
    QString bundleID;
    QString path;
    QString name;

    Runner() = default;
    Runner(const QString& bundleID, const QString& path, const QString& name)
        : bundleID(bundleID)
        , path(path)
        , name(name)
    {}
    // The form in which a chosen application is recorded; the path has its percent-escapes decoded.
    explicit Runner(const AppRef& app)
        : bundleID(app.bundleID)
        , path(AppRef::filePathOf(app.url))
        , name(app.name)
    {}

    const QString& id() const { return bundleID; }

    bool operator==(const Runner&) const = default;

    QJsonValue toJson() const;
    static Decoded<Runner> fromJson(const QJsonValue& value, const QString& path);
};

size_t qHash(const Runner& runner, size_t seed = 0);
