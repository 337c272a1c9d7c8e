#pragma once

#include "AppRef.h"
#include "FileGroup.h"
#include "ResolvedTarget.h"
#include "Runner.h"
#include "Target.h"

#include <QList>
#include <QStringList>

#include <optional>

// One row of a category, all-types or app list, as the model builds it from the installed handler picture.
// Rebuilt as a whole; only the tick changes in place. Rows have no equality: every new list is news.
struct TargetRow
{
    explicit TargetRow(const Target& target)
        : target(target)
    {}

    Target target;
    // None for an extension without a content type here (an unresolved row).
    std::optional<ResolvedTarget> resolved;
    // The tick the bulk operations act on; only ever set on a resolved row.
    bool enabled = false;
    // What the desktop opens the target with now.
    std::optional<AppRef> handler;
    // The handler is Quorvalen itself.
    bool isHeldByProxy = false;
    // While Quorvalen holds the type: the app its route forwards to.
    std::optional<AppRef> routedTo;
    // The apps that can open it, Quorvalen left out, by name; none for an unresolved row.
    QList<AppRef> candidates;
    // Categories of the target's kind it may move to: not the selected one, no catch-all, none that lists
    // it already; by name.
    QList<FileGroup> moveDestinations;
    // The other extensions of the same content type.
    QStringList sharedWith;
    // The first app recorded for the association, while it is not what opens the target now.
    std::optional<Runner> recordedDefault;
    // Installed apps declare names of this kind, but not this one.
    bool isUndeclared = false;
    // The target asks every time.
    bool isChooser = false;
    // While Quorvalen holds it with no route to go by: the target whose chooser its files ask as, where that
    // is not its own (another extension of its type, or of the type it follows).
    std::optional<Target> followedChooser;
    // On the all-types and app pages: the categories that list the target, by name.
    QStringList categories;

    QString id() const { return target.key(); }
    // Its files ask which app to use: by a chooser of its own, or as another's.
    bool asks() const { return isChooser || followedChooser; }
};
