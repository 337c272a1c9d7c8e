#pragma once

#include "JsonCoding.h"

#include <QList>
#include <QString>
#include <QUrl>

// An installed application as the desktop reports it now.
struct AppRef
{
    QString bundleID;
    QString name;
    QUrl url;

    // Lists identify apps by bundle identifier; equality compares every field.
    const QString& id() const { return bundleID; }
    // The file-system path of a location, percent-escapes decoded.
    static QString filePathOf(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.path(); }

    // The name people see for the application at a location: a desktop entry's Name in the current locale,
    // otherwise the last path component without its extension ("Editor.app" gives "Editor").
    static QString nameOf(const QUrl& url);

    bool operator==(const AppRef&) const = default;

    QJsonValue toJson() const;
    static Decoded<AppRef> fromJson(const QJsonValue& value, const QString& path);
};

size_t qHash(const AppRef& app, size_t seed = 0);

// A copy sorted by name, case-insensitively in the user's locale; equal names keep their order.
QList<AppRef> byName(QList<AppRef> apps);
