#pragma once

#include "JsonCoding.h"
#include "Runner.h"

#include <QList>
#include <QString>

// A named list of apps the user saves once and hands to several choosers.
struct AppGroup
{
    QString id;
    QString name;
    QList<Runner> apps;

    bool operator==(const AppGroup&) const = default;

    QJsonValue toJson() const;
    static Decoded<AppGroup> fromJson(const QJsonValue& value, const QString& path);
};

size_t qHash(const AppGroup& group, size_t seed = 0);

// A copy sorted by name, case-insensitively in the user's locale; equal names keep their order.
QList<AppGroup> byName(QList<AppGroup> groups);
