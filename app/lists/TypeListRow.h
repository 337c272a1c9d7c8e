#pragma once

#include "AppRef.h"
#include "ApplyResult.h"
#include "ProfileRow.h"
#include "TargetRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What one line of a type list shows: a file extension or a URL scheme with its flags, the app that opens
// it, the apps its popover offers and the notes of its info popover. Built afresh from the model's rows each
// time a pane lays out its list; lines of one content type are folded into one by merging().
struct TypeListRow
{
    // A line of a category, app or all-types list: the model's row, the last change's result for its
    // target, and whether router mode is on.
    TypeListRow(const TargetRow& row, const std::optional<ApplyResult>& result, bool routerMode);
    // A line of a profile: one entry's row, and whether router mode is on.
    TypeListRow(const ProfileRow& row, bool routerMode);

    // One line for the rows of one list item, in the item's order (never empty): the first row, showing
    // every row's name, ticked only when every row is.
    static TypeListRow merging(const QList<TypeListRow>& rows);

    // The target as shown: ".pdf" or "mailto:". Also the line's identity.
    QString display;
    // The second line under the name: the declared content type, or the words for a URL scheme.
    std::optional<QString> typeIdentifier;
    // The other extensions of the same content type, without ".".
    QStringList sharedWith;
    // No content type is known: drawn dimmed, without a tick.
    bool isUnresolved = false;
    // The default-browser setting decides it; it is changed on the web links page.
    bool isWebManaged = false;
    bool isScheme = false;
    // Quorvalen itself is the handler the desktop records.
    bool isQuorvalenManaged = false;
    // ... and router mode is on, so what is opened is forwarded.
    bool isRouted = false;
    bool enabled = false;
    // The app marked in the popover. Never Quorvalen: a held line shows its route's app, or none.
    std::optional<AppRef> app;
    QList<AppRef> candidates;
    // Why the last change failed for the target.
    std::optional<QString> failureReason;
    QStringList categories;
    // The app that reverting to the default gives the target back to.
    std::optional<QString> defaultAppName;
    bool isUndeclared = false;
    bool isChooser = false;
    // Set only for a target that asks every time but that Quorvalen no longer holds: the name of the app
    // that holds it now, or none when no app is known.
    std::optional<std::optional<QString>> chooserLostTo;

    const QString& id() const { return display; }

    // The lines of the info popover, in order: who holds the target, the aliases, the undeclared note.
    QStringList statusNotes() const;

    bool operator==(const TypeListRow&) const = default;

private:
    TypeListRow() = default;
};
