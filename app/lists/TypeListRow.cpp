/*
 * Turns the owner's target and profile rows into the values that one list line displays, and joins
 * several such lines into one. Each constructor settles the app, the managed and routed flags and
 * the chooser state once, and statusNotes() later picks its help sentences from those stored
 * values alone. merging() works on finished rows, so it needs no access to the rows they were
 * built from.
 */
#include "TypeListRow.h"

#include "AppCopy.h"

namespace {

// How many aliases the info note names before it counts the rest.
constexpr qint64 aliasLimit = 12;

// The line under the name: the words for a scheme, a declared type's identifier, or nothing.
std::optional<QString> subtitle(const std::optional<ResolvedTarget>& resolved)
{
    if (!resolved)
        return std::nullopt;
    // Schemes are tested before the type, so a scheme gets the fixed wording even if it also
    // resolved to a declared type.
    if (resolved->target.isScheme())
        return AppCopy::List::urlSchemeSubtitle();
    if (resolved->type && resolved->type->isDeclared)
        return resolved->type->identifier;
    return std::nullopt;
}

bool isBrowserOwned(const std::optional<ResolvedTarget>& resolved)
{
    return resolved && resolved->isBrowserOwned();
}

} // namespace

// Builds a line from a live target. Routed needs both the proxy holding the target and router
// mode, so a held target outside router mode is managed but not routed. Without an apply result
// there is no failure reason.
TypeListRow::TypeListRow(const TargetRow& row, const std::optional<ApplyResult>& result, bool routerMode)
    : display(row.target.display())
    , typeIdentifier(subtitle(row.resolved))
    , sharedWith(row.sharedWith)
    , isUnresolved(!row.resolved)
    , isWebManaged(isBrowserOwned(row.resolved))
    , isScheme(row.target.isScheme())
    , isQuorvalenManaged(row.isHeldByProxy)
    , isRouted(row.isHeldByProxy && routerMode)
    , enabled(row.enabled)
    // Quorvalen is never the app of a line it holds: that line shows where its route goes, or nothing.
    , app(row.isHeldByProxy ? row.routedTo : (row.routedTo ? row.routedTo : row.handler))
    , candidates(row.candidates)
    , failureReason(result ? result->status.failureSentence() : std::nullopt)
    , categories(row.categories)
    , isUndeclared(row.isUndeclared)
    , isChooser(row.asks())
{
    if (row.recordedDefault)
        defaultAppName = row.recordedDefault->name;
    // Records who holds the target in the chooser's place, the routed app before the plain
    // handler. Targets held by the proxy are left out, as their holder is the proxy itself.
    if (row.isChooser && !row.isHeldByProxy) {
        const std::optional<AppRef>& holder = row.routedTo ? row.routedTo : row.handler;
        chooserLostTo = holder ? std::optional<QString>(holder->name) : std::optional<QString>();
    }
}

// Builds a line from a profile entry. Being routed now is enough to count as managed here, but the
// app comes from the route only when the proxy holds the target, otherwise from the runner.
// Failure reason, categories and chooserLostTo keep their defaults.
TypeListRow::TypeListRow(const ProfileRow& row, bool routerMode)
    : display(row.target.display())
    , typeIdentifier(subtitle(row.resolved))
    , sharedWith(row.sharedWith)
    // An entry is never drawn as unresolved, even without a type.
    , isUnresolved(false)
    , isWebManaged(isBrowserOwned(row.resolved))
    , isScheme(row.target.isScheme())
    , isQuorvalenManaged(row.isHeldByProxy || row.isRoutedNow)
    , isRouted((row.isHeldByProxy || row.isRoutedNow) && routerMode)
    , enabled(row.enabled)
    , app(row.isHeldByProxy ? row.routedTo : row.runner)
    , candidates(row.candidates)
    , isUndeclared(row.isUndeclared)
    , isChooser(!row.ask.isEmpty())
{
    if (row.recordedDefault)
        defaultAppName = row.recordedDefault->name;
}

TypeListRow TypeListRow::merging(const QList<TypeListRow>& rows)
{
    // The list must not be empty, since first() is read next. Fields other than the display,
    // shared names and tick come from the first row alone.
    Q_ASSERT(!rows.isEmpty());
    TypeListRow merged = rows.first();
    if (rows.size() == 1)
        return merged;

    QStringList displays;
    displays.reserve(rows.size());
    bool allEnabled = true;
    for (const TypeListRow& row : rows) {
        displays.append(row.display);
        allEnabled = allEnabled && row.enabled;
    }
    merged.display = displays.join(QStringLiteral("  "));
    // The extensions shown on the line are not listed again as sharing its type.
    merged.sharedWith.removeIf([&displays](const QString& name) {
        // Shared names may lack the dot that displays carry: merging ".jpg" and ".jpeg" drops
        // "jpeg" from the first row's shared names but keeps "jpe".
        return displays.contains(name) || displays.contains(u'.' + name);
    });
    // One unticked row leaves the merged line unticked.
    merged.enabled = allEnabled;
    return merged;
}

QStringList TypeListRow::statusNotes() const
{
    QStringList notes;
    // The chooser note takes precedence over the managed ones, so a line gets at most one of them.
    // The alias and undeclared notes are added independently after it.
    if (isChooser) {
        if (chooserLostTo)
            notes.append(AppCopy::Chooser::lostHelp(*chooserLostTo));
        else
            notes.append(AppCopy::Chooser::tagHelp());
    } else if (isQuorvalenManaged) {
        // A missing app is checked first, so a managed line without one gets the unset note even
        // when it is routed.
        if (!app)
            notes.append(AppCopy::List::managedUnsetHelp());
        else if (!isRouted)
            notes.append(AppCopy::List::managedHelp());
        else
            notes.append(AppCopy::List::routedHelp());
    }
    if (!sharedWith.isEmpty())
        notes.append(AppCopy::List::aliasesHelp(sharedWith, aliasLimit));
    if (isUndeclared)
        notes.append(isScheme ? AppCopy::List::unknownSchemeHelp() : AppCopy::List::unknownHelp());
    return notes;
}
