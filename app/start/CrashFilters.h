#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// What the crash client keeps and reports, reduced to the parts the filters look at.
struct Breadcrumb
{
    QString category;
    std::optional<QString> message;
    std::optional<QVariantMap> data;
    QDateTime timestamp;

    bool operator==(const Breadcrumb&) const = default;
};

struct CrashException
{
    QString type;
    std::optional<QString> value;

    bool operator==(const CrashException&) const = default;
};

struct CrashEvent
{
    std::optional<QString> message;
    QList<CrashException> exceptions;

    bool operator==(const CrashEvent&) const = default;
};

// Run on every breadcrumb and every event before anything is kept or written: they keep the user's home
// folder and URL queries out of reports. They only rewrite text and never drop an item. The home folder is
// read afresh on every call; an empty one replaces nothing.
namespace CrashFilters {

// Every occurrence of `home` in `text` replaced by "~", left to right, without regard to path boundaries.
QString withoutHome(const QString& text, const QString& home);
QString currentHome();

// A "url" text loses everything from its first "?", then the home folder; the message loses the home folder.
Breadcrumb& filterBreadcrumb(Breadcrumb& breadcrumb);
// The message and every exception value lose the home folder.
CrashEvent& filterEvent(CrashEvent& event);

} // namespace CrashFilters
