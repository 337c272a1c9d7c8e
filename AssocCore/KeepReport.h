#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What keeping the current apps did, before Quorvalen's entry went, for each association Quorvalen held.
struct KeepReport
{
    struct Failure
    {
        QString association;
        // The desktop's own sentence.
        QString reason;
        bool operator==(const Failure&) const = default;
    };

    // Association keys whose route's app is now their default, with no Quorvalen in between.
    QStringList kept;
    // Association keys Quorvalen held with no route to an installed app: the desktop picks their app now.
    QStringList unrouted;
    // Association keys whose write failed; the desktop picks their app too.
    QList<Failure> failed;

    // Every held association stays with the app it opened in.
    bool isClean() const { return unrouted.isEmpty() && failed.isEmpty(); }

    bool operator==(const KeepReport&) const = default;
};
