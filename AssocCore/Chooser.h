#pragma once

#include "JsonCoding.h"
#include "Runner.h"
#include "Target.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The ask-every-time rule of one target: files are offered to `apps`, unless a path rule picks one of them.
struct Chooser
{
    Target target;
    // In the order they are offered.
    QList<Runner> apps;
    // Bundle identifier of one of `apps` to a path fragment. Rules for apps not in the list are kept but
    // never used.
    QMap<QString, QString> paths;

    QString id() const { return target.key(); }

    // The first app, in list order, whose rule the path contains (ignoring case); not the longest rule.
    std::optional<Runner> appForPath(const QString& path) const;

    bool operator==(const Chooser&) const = default;

    QJsonValue toJson() const;
    static Decoded<Chooser> fromJson(const QJsonValue& value, const QString& path);
};

size_t qHash(const Chooser& chooser, size_t seed = 0);
