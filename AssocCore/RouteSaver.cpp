/*
 * Puts route changes into the shared table, commits them and remembers what each type had before,
 * so a failed save or step can be taken back. saveAhead() commits the planned types together and
 * saveNow() a single type; both record old routes through stage(). A failed commit is kept in
 * m_failure, after which saveNow() refuses without touching the table. putBackFailures() needs the
 * finished results and works from what m_before still holds.
 */
#include "RouteSaver.h"

#include <QSet>
#include <QStringList>

RouteSaver::RouteSaver(std::shared_ptr<RouteStoring> routes)
    : m_routes(std::move(routes))
{}

void RouteSaver::stage(const Change& change)
{
    // A removal adds nothing to m_before, so it does not make putBackFailures() bring the route
    // back.
    if (!change.app) {
        m_routes->remove(change.type);
        return;
    }
    // The first recorded route wins: a type staged from A to B and then to C still goes back to A.
    if (!m_before.contains(change.type))
        m_before.insert(change.type, m_routes->route(change.type));
    m_routes->set(*change.app, change.type);
}

QCoro::Task<> RouteSaver::saveAhead(QList<Change> changes)
{
    if (changes.isEmpty())
        co_return;
    QStringList types;
    QHash<QString, std::optional<Route>> before;
    for (const Change& change : std::as_const(changes)) {
        // Must be read before stage(), which overwrites the table's entry.
        if (!before.contains(change.type))
            before.insert(change.type, m_routes->route(change.type));
        stage(change);
        types.append(change.type);
    }
    auto saving = m_routes->commit();
    const SaveResult saved = co_await std::move(saving);
    if (!saved) {
        m_failure = saved.error();
        m_routes->revertUnsaved(types);
        // The whole batch was reverted, so isSaved() must deny these types and putBackFailures()
        // must find nothing to restore.
        m_before.clear();
        co_return;
    }
    // Routes that go as well as routes that change.
    m_aheadOfItsStep = std::move(before);
}

QCoro::Task<std::optional<QString>> RouteSaver::saveNow(Change change)
{
    if (m_failure)
        co_return leftAsItWas();
    // Asked before stage() adds the entry: a failed save may drop only an entry made by this call,
    // not that of a route saved earlier.
    const bool known = m_before.contains(change.type);
    stage(change);
    auto saving = m_routes->commit();
    const SaveResult saved = co_await std::move(saving);
    if (saved)
        co_return std::nullopt;
    m_failure = saved.error();
    m_routes->revertUnsaved({change.type});
    if (!known)
        m_before.remove(change.type);
    co_return leftAsItWas();
}

bool RouteSaver::isSaved(const QString& type, const AppRef& app) const
{
    if (!m_before.contains(type))
        return false;
    const auto route = m_routes->route(type);
    return route && route->targetBundleID == app.bundleID;
}

std::optional<Route> RouteSaver::routeBefore(const QString& type) const
{
    // An entry holding no route means the type had none before; only a missing entry falls through
    // to the table.
    if (const auto ahead = m_aheadOfItsStep.constFind(type); ahead != m_aheadOfItsStep.cend())
        return *ahead;
    return m_routes->route(type);
}

void RouteSaver::stepped(const QString& type)
{
    m_aheadOfItsStep.remove(type);
}

std::optional<QString> RouteSaver::leftAsItWas() const
{
    if (!m_failure)
        return std::nullopt;
    return QStringLiteral("%1 could not be saved (%2), so this type was left as it was: Quorvalen could not "
                          "have remembered where to send its files.")
        .arg(m_failure->path, m_failure->reason);
}

void RouteSaver::keep(const QString& type)
{
    // Without its entry the type is passed over by putBackFailures(), and isSaved() answers false
    // for it from here on.
    m_before.remove(type);
}

void RouteSaver::putBackFailures(const QList<ApplyResult>& results)
{
    QSet<QString> changed;
    for (const ApplyResult& result : results)
        if (!result.status.isFailed() && !result.association.isScheme())
            changed.insert(result.association.text());
    for (auto before = m_before.cbegin(); before != m_before.cend(); ++before)
        if (!changed.contains(before.key()))
            m_routes->restore(before.key(), before.value());
}
