#pragma once

#include "AppRef.h"
#include "ResolvedTarget.h"
#include "Runner.h"
#include "Target.h"

#include <QList>
#include <QStringList>

#include <optional>

// One entry of the selected profile as a row, built from the entry and the installed handler picture.
// Rebuilt as a whole; only the tick changes in place. Rows have no equality: every new list is news.
struct ProfileRow
{
    explicit ProfileRow(const Target& target)
        : target(target)
    {}

    Target target;
    std::optional<ResolvedTarget> resolved;
    // The installed app of the entry's recorded app; none without an app or when it is not installed.
    std::optional<AppRef> runner;
    // The recorded app's name, also when it is not installed.
    std::optional<QString> runnerName;
    // The entry's app is Quorvalen itself.
    bool isHeldByProxy = false;
    // Quorvalen is the target's handler now.
    bool isRoutedNow = false;
    // While the entry names Quorvalen: the app the route of the target's content type forwards to.
    std::optional<AppRef> routedTo;
    QList<AppRef> candidates;
    bool enabled = false;
    QStringList sharedWith;
    std::optional<Runner> recordedDefault;
    bool isUndeclared = false;
    // The apps the entry asks between; empty when it does not ask.
    QList<Runner> ask;

    QString id() const { return target.key(); }
};
